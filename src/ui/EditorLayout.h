#pragma once

#include <QString>

class QTextEdit;
class TTiMu;

// The question layouts (TTiMu) written into a rich-text editor at its caret.
class EditorLayout {
public:
    // Replaces the editor's content with the question's read-only preview, shown from the top.
    static void Preview(const TTiMu& question, QTextEdit* editor);
    // Makes the editor writable, clears it and starts the layout's paragraph style.
    static void StartLayout(QTextEdit* editor);
    static void WriteHeading(QTextEdit* editor, const QString& text);
    static void WriteValue(QTextEdit* editor, const QString& text);
};
