#pragma once

#include <QObject>
#include <functional>

class QAction;
class QTextEdit;
class QToolBar;
class QWidget;
class TfraRTFDoc;

// The workspace's stock editing commands: character and paragraph formats, clipboard, undo,
// find and replace, symbols, and the document file commands. Each acts on the document that is
// current when it runs; without one the editing commands do nothing.
class RichEditCommands : public QObject {
    Q_OBJECT
public:
    // owner: the widget whose actions these are (their shortcuts work while it is shown).
    // currentDoc: the current document or null; newDoc: makes an empty one.
    RichEditCommands(QWidget* owner, std::function<TfraRTFDoc*()> currentDoc,
                     std::function<TfraRTFDoc*()> newDoc);

    QAction* rvActBold;
    QAction* rvActItalic;
    QAction* rvActUnderline;
    QAction* rvActFontGrow;
    QAction* rvActFontShrink;
    QAction* rvActSubscript;
    QAction* rvActSuperscript;
    QAction* rvActFind;
    QAction* rvActReplace;
    QAction* rvActCopy;
    QAction* rvActCut;
    QAction* rvActPaste;
    QAction* rvActSelectAll;
    QAction* rvActUndo;
    QAction* rvActRedo;
    QAction* rvActAlignLeft;
    QAction* rvActAlignRight;
    QAction* rvActAlignCenter;
    QAction* rvActAlignJustify;
    QAction* rvActIndentInc;
    QAction* rvActIndentDec;
    QAction* rvActBullets;
    QAction* rvActNumbering;
    QAction* rvActClearFormat;
    QAction* rvActClearTextFormat;
    QAction* rvActInsertSymbol;
    QAction* rvActOpen;
    QAction* rvActNew;
    QAction* rvActSave1; // "保存文档"
    QAction* rvActSaveAs;

    QList<QAction*> actions() const { return m_actions; }
    // The commands on a tool bar, in groups.
    void addTo(QToolBar* bar) const;

    // The logic behind the commands, on any editor.
    static constexpr double IndentStep = 20;
    static constexpr double MaxIndent = 200;
    static void ToggleBold(QTextEdit* editor);
    static void ToggleItalic(QTextEdit* editor);
    static void ToggleUnderline(QTextEdit* editor);
    // Next larger (or smaller) size of the usual ladder 8 … 72.
    static void ChangeFontSize(QTextEdit* editor, bool grow);
    static double NextFontSize(double size, bool grow);
    static void ToggleVerticalAlignment(QTextEdit* editor, bool superscript);
    static void SetAlignment(QTextEdit* editor, Qt::Alignment alignment);
    // The paragraphs' left indent by one step, between 0 and MaxIndent.
    static void ChangeIndent(QTextEdit* editor, bool increase);
    // Bullets (disc) or numbering (1. 2. 3.) on the paragraphs, or off when they have it already.
    static void ToggleList(QTextEdit* editor, bool numbered);
    // Text and paragraph formats back to the document's defaults; or the text format only.
    static void ClearFormat(QTextEdit* editor, bool paragraphsToo);
    // Finds the next occurrence after the caret, wrapping to the start once; selects it.
    static bool FindNext(QTextEdit* editor, const QString& text);
    // Replaces every occurrence as one undo step; the number replaced.
    static int ReplaceAll(QTextEdit* editor, const QString& text, const QString& replacement);
    // The symbols offered by "插入符号".
    static QStringList Symbols();

private:
    QAction* add(const char* name, const QString& caption, const QKeySequence& shortcut,
                 std::function<void(QTextEdit*)> onEditor);
    QAction* addDocCommand(const char* name, const QString& caption, const QKeySequence& shortcut,
                           std::function<void(TfraRTFDoc*)> onDoc, bool makeDoc);
    void insertSymbol(QTextEdit* editor);

    QWidget* m_owner;
    std::function<TfraRTFDoc*()> m_currentDoc;
    std::function<TfraRTFDoc*()> m_newDoc;
    QList<QAction*> m_actions;
};
