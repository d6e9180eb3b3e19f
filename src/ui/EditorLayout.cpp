#include "ui/EditorLayout.h"

#include "core/TTiMu.h"

#include <QTextCursor>
#include <QTextEdit>

namespace {
// Runs the writing with the editor's caret, which then stays where the writing left it.
template <class Write> void atCaret(QTextEdit* editor, Write write) {
    QTextCursor caret = editor->textCursor();
    write(caret);
    editor->setTextCursor(caret);
}

// A layout starts on an empty, writable editor.
void clearForLayout(QTextEdit* editor) {
    editor->setReadOnly(false);
    editor->clear();
}
} // namespace

void EditorLayout::StartLayout(QTextEdit* editor) {
    clearForLayout(editor);
    atCaret(editor, [](QTextCursor& caret) { TTiMu::StartLayout(caret); });
}

void EditorLayout::Preview(const TTiMu& question, QTextEdit* editor) {
    clearForLayout(editor);
    atCaret(editor, [&question](QTextCursor& caret) { question.Preview(caret); });
    editor->ensureCursorVisible();
    editor->setReadOnly(true);
}

void EditorLayout::WriteHeading(QTextEdit* editor, const QString& text) {
    atCaret(editor, [&text](QTextCursor& caret) { TTiMu::WriteHeading(caret, text); });
}

void EditorLayout::WriteValue(QTextEdit* editor, const QString& text) {
    atCaret(editor, [&text](QTextCursor& caret) { TTiMu::WriteValue(caret, text); });
}
