/*
 * Builds the rich-text editing commands of the document workspace as QActions parented to and
 * added to the owner widget, each with an application-wide shortcut. Editor commands look up the
 * current document through a callback when triggered and act on its CurRVEdit editor; with no
 * document they do nothing. Document commands can first create a document through a second
 * callback. The formatting steps are static functions on a plain QTextEdit, so they can run
 * without any action. addTo lays the actions out on a toolbar in four separated groups.
 */
#include "export/RichEditCommands.h"

#include "export/TfraRTFDoc.h"
#include "platform/richedit/PageTextEdit.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"
#include "ui/TfrmMyInputBox.h"

#include <QAction>
#include <QDialog>
#include <QGridLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <array>

namespace {
// The sizes must stay in ascending order, because NextFontSize finds its neighbour by binary
// search.
constexpr std::array<double, 16> kSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// With no selection the word under the caret is formatted. Merging into the editor's current
// format as well makes text typed next carry the change.
void mergeFormat(QTextEdit* editor, const QTextCharFormat& format) {
    QTextCursor c = editor->textCursor();
    if (!c.hasSelection())
        c.select(QTextCursor::WordUnderCursor);
    c.mergeCharFormat(format);
    editor->mergeCurrentCharFormat(format);
}

// The paragraph of an empty document, as the editor gives it (line spacing included).
QTextBlockFormat defaultParagraph(QTextEdit* editor) {
    QTextBlockFormat format;
    // Only a PageTextEdit supplies a default line spacing; any other editor gets an empty block
    // format.
    if (auto* page = qobject_cast<PageTextEdit*>(editor))
        format.setLineHeight(page->defaultLineSpacing(), QTextBlockFormat::ProportionalHeight);
    return format;
}

// Runs the change on every paragraph the selection touches (or the caret's paragraph).
template <typename Change> void forEachBlock(QTextEdit* editor, Change change) {
    // With no selection, start and end are both the caret, so only the caret's paragraph changes.
    QTextCursor c = editor->textCursor();
    QTextDocument* doc = editor->document();
    const QTextBlock first = doc->findBlock(c.selectionStart());
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    // One edit block makes the whole change a single undo step.
    c.beginEditBlock();
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        QTextCursor bc(b);
        change(bc, b);
        // The loop stops after the last touched paragraph; the validity check also ends it at the
        // end of the document.
        if (b == last)
            break;
    }
    c.endEditBlock();
}
} // namespace

RichEditCommands::RichEditCommands(QWidget* owner, std::function<TfraRTFDoc*()> currentDoc,
                                   std::function<TfraRTFDoc*()> newDoc)
    : QObject(owner), m_owner(owner), m_currentDoc(std::move(currentDoc)), m_newDoc(std::move(newDoc)) {
    using K = QKeySequence;
    rvActBold = add("rvActBold", QStringLiteral("粗体"), K(Qt::CTRL | Qt::Key_B), ToggleBold);
    rvActItalic = add("rvActItalic", QStringLiteral("斜体"), K(Qt::CTRL | Qt::Key_I), ToggleItalic);
    rvActUnderline =
        add("rvActUnderline", QStringLiteral("下划线"), K(Qt::CTRL | Qt::Key_U), ToggleUnderline);
    rvActFontGrow = add("rvActFontGrow", QStringLiteral("增大字号"), K(Qt::CTRL | Qt::Key_BracketRight),
                        [](QTextEdit* e) { ChangeFontSize(e, true); });
    rvActFontShrink = add("rvActFontShrink", QStringLiteral("减小字号"), K(Qt::CTRL | Qt::Key_BracketLeft),
                          [](QTextEdit* e) { ChangeFontSize(e, false); });
    rvActSubscript = add("rvActSubscript", QStringLiteral("下标"), K(Qt::CTRL | Qt::Key_Equal),
                         [](QTextEdit* e) { ToggleVerticalAlignment(e, false); });
    rvActSuperscript =
        add("rvActSuperscript", QStringLiteral("上标"), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Equal),
            [](QTextEdit* e) { ToggleVerticalAlignment(e, true); });
    // Empty input searches nothing. A message appears only when neither the search from the caret
    // nor the wrapped search from the start finds the text.
    rvActFind = add("rvActFind", QStringLiteral("查找"), K(K::Find), [](QTextEdit* e) {
        const QString text = InputText(QStringLiteral("查找"), QStringLiteral("查找内容："));
        if (!text.isEmpty() && !FindNext(e, text))
            ShowInfo(QStringLiteral("找不到“%1”。").arg(text));
    });
    rvActReplace = add("rvActReplace", QStringLiteral("替换"), K(Qt::CTRL | Qt::Key_H), [](QTextEdit* e) {
        const QString text = InputText(QStringLiteral("替换"), QStringLiteral("查找内容："));
        if (text.isEmpty())
            return;
        // An empty replacement deletes every match. The message reports the count ReplaceAll
        // returns, which can be zero.
        const QString replacement = InputText(QStringLiteral("替换"), QStringLiteral("替换为："));
        ShowInfo(QStringLiteral("共替换 %1 处。").arg(ReplaceAll(e, text, replacement)));
    });
    rvActCopy = add("rvActCopy", QStringLiteral("复制"), K(K::Copy), [](QTextEdit* e) { e->copy(); });
    rvActCut = add("rvActCut", QStringLiteral("剪切"), K(K::Cut), [](QTextEdit* e) { e->cut(); });
    rvActPaste = add("rvActPaste", QStringLiteral("粘贴"), K(K::Paste), [](QTextEdit* e) { e->paste(); });
    rvActSelectAll =
        add("rvActSelectAll", QStringLiteral("全选"), K(K::SelectAll), [](QTextEdit* e) { e->selectAll(); });
    rvActUndo = add("rvActUndo", QStringLiteral("撤销"), K(K::Undo), [](QTextEdit* e) { e->undo(); });
    rvActRedo =
        add("rvActRedo", QStringLiteral("重做"), K(Qt::CTRL | Qt::Key_Y), [](QTextEdit* e) { e->redo(); });
    rvActAlignLeft = add("rvActAlignLeft", QStringLiteral("左对齐"), K(Qt::CTRL | Qt::Key_L),
                         [](QTextEdit* e) { SetAlignment(e, Qt::AlignLeft | Qt::AlignAbsolute); });
    rvActAlignRight = add("rvActAlignRight", QStringLiteral("右对齐"), K(Qt::CTRL | Qt::Key_R),
                          [](QTextEdit* e) { SetAlignment(e, Qt::AlignRight | Qt::AlignAbsolute); });
    rvActAlignCenter = add("rvActAlignCenter", QStringLiteral("居中"), K(Qt::CTRL | Qt::Key_E),
                           [](QTextEdit* e) { SetAlignment(e, Qt::AlignHCenter); });
    rvActAlignJustify = add("rvActAlignJustify", QStringLiteral("两端对齐"), K(Qt::CTRL | Qt::Key_J),
                            [](QTextEdit* e) { SetAlignment(e, Qt::AlignJustify); });
    rvActIndentInc =
        add("rvActIndentInc", QStringLiteral("增加缩进"), {}, [](QTextEdit* e) { ChangeIndent(e, true); });
    rvActIndentDec =
        add("rvActIndentDec", QStringLiteral("减少缩进"), {}, [](QTextEdit* e) { ChangeIndent(e, false); });
    rvActBullets =
        add("rvActBullets", QStringLiteral("项目符号"), {}, [](QTextEdit* e) { ToggleList(e, false); });
    rvActNumbering =
        add("rvActNumbering", QStringLiteral("编号"), {}, [](QTextEdit* e) { ToggleList(e, true); });
    rvActClearFormat =
        add("rvActClearFormat", QStringLiteral("清除格式"), {}, [](QTextEdit* e) { ClearFormat(e, true); });
    rvActClearTextFormat = add("rvActClearTextFormat", QStringLiteral("清除文字格式"), {},
                               [](QTextEdit* e) { ClearFormat(e, false); });
    rvActInsertSymbol =
        add("rvActInsertSymbol", QStringLiteral("插入符号"), {}, [this](QTextEdit* e) { insertSymbol(e); });
    // Open and New pass makeDoc as true, so they create a document when none is current. The two
    // save commands pass false and do nothing without a document.
    rvActOpen = addDocCommand(
        "rvActOpen", QStringLiteral("打开"), K(Qt::CTRL | Qt::Key_O),
        [](TfraRTFDoc* d) { d->OpenDocument(); }, true);
    rvActNew = addDocCommand(
        "rvActNew", QStringLiteral("新建"), K(Qt::CTRL | Qt::Key_N), [](TfraRTFDoc* d) { d->NewDocument(); },
        true);
    // Ctrl+S reaches this command through the main window's key routing.
    rvActSave1 = addDocCommand(
        "rvActSave1", QStringLiteral("保存文档"), {}, [](TfraRTFDoc* d) { d->SaveDocument(); }, false);
    rvActSaveAs = addDocCommand(
        "rvActSaveAs", QStringLiteral("另存为"), {}, [](TfraRTFDoc* d) { d->SaveDocumentAs(); }, false);
    for (QAction* a :
         {rvActBold, rvActItalic, rvActUnderline, rvActSubscript, rvActSuperscript, rvActAlignLeft,
          rvActAlignRight, rvActAlignCenter, rvActAlignJustify, rvActBullets, rvActNumbering})
        a->setCheckable(false); // they act, the editor shows the state
}

QAction* RichEditCommands::add(const char* name, const QString& caption, const QKeySequence& shortcut,
                               std::function<void(QTextEdit*)> onEditor) {
    // Actions are parented to the owner, so they live as long as the owner does.
    auto* action = new QAction(caption, m_owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    // The editor lives in a graphics view, outside the owner's widget tree: the shortcuts work while
    // the owner is shown (and no dialog is up), wherever the focus is.
    action->setShortcutContext(Qt::ApplicationShortcut);
    m_owner->addAction(action);
    // The document is looked up at trigger time, not at construction, so a command follows
    // whichever document is current. A missing callback, or one returning null, makes the trigger
    // do nothing.
    connect(action, &QAction::triggered, this, Guarded([this, onEditor = std::move(onEditor)] {
                if (TfraRTFDoc* doc = m_currentDoc ? m_currentDoc() : nullptr)
                    onEditor(doc->CurRVEdit());
            }));
    m_actions << action;
    return action;
}

QAction* RichEditCommands::addDocCommand(const char* name, const QString& caption,
                                         const QKeySequence& shortcut, std::function<void(TfraRTFDoc*)> onDoc,
                                         bool makeDoc) {
    auto* action = new QAction(caption, m_owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    m_owner->addAction(action);
    connect(action, &QAction::triggered, this, Guarded([this, makeDoc, onDoc = std::move(onDoc)] {
                TfraRTFDoc* doc = m_currentDoc ? m_currentDoc() : nullptr;
                if (!doc && makeDoc && m_newDoc)
                    doc = m_newDoc();
                if (doc)
                    onDoc(doc);
            }));
    m_actions << action;
    return action;
}

void RichEditCommands::addTo(QToolBar* bar) const {
    const QList<QList<QAction*>> groups = {
        {rvActNew, rvActOpen, rvActSave1, rvActSaveAs},
        {rvActUndo, rvActRedo, rvActCut, rvActCopy, rvActPaste, rvActSelectAll, rvActFind, rvActReplace},
        {rvActBold, rvActItalic, rvActUnderline, rvActFontGrow, rvActFontShrink, rvActSubscript,
         rvActSuperscript, rvActClearTextFormat, rvActClearFormat},
        {rvActAlignLeft, rvActAlignCenter, rvActAlignRight, rvActAlignJustify, rvActIndentDec, rvActIndentInc,
         rvActBullets, rvActNumbering, rvActInsertSymbol}};
    for (const QList<QAction*>& group : groups) {
        // A separator goes before a group only when the bar already holds actions, so groups added
        // to an empty bar start without one.
        if (!bar->actions().isEmpty())
            bar->addSeparator();
        bar->addActions(group);
    }
}

void RichEditCommands::ToggleBold(QTextEdit* editor) {
    QTextCharFormat f;
    // Any weight above Normal, DemiBold for example, counts as bold and toggles back to Normal.
    f.setFontWeight(editor->fontWeight() > QFont::Normal ? QFont::Normal : QFont::Bold);
    mergeFormat(editor, f);
}

void RichEditCommands::ToggleItalic(QTextEdit* editor) {
    QTextCharFormat f;
    f.setFontItalic(!editor->fontItalic());
    mergeFormat(editor, f);
}

void RichEditCommands::ToggleUnderline(QTextEdit* editor) {
    QTextCharFormat f;
    f.setFontUnderline(!editor->fontUnderline());
    mergeFormat(editor, f);
}

double RichEditCommands::NextFontSize(double size, bool grow) {
    if (grow) {
        // upper_bound picks the next size strictly above the current one: 12 gives 14, 13 gives
        // 14, and 72 or more stays at 72.
        const auto it = std::upper_bound(kSizes.begin(), kSizes.end(), size);
        return it == kSizes.end() ? kSizes.back() : *it;
    }
    // lower_bound picks the next size strictly below the current one: 12 gives 11, 13 gives 12,
    // and 8 or less stays at 8.
    const auto it = std::lower_bound(kSizes.begin(), kSizes.end(), size);
    return it == kSizes.begin() ? kSizes.front() : *std::prev(it);
}

void RichEditCommands::ChangeFontSize(QTextEdit* editor, bool grow) {
    QTextCharFormat f;
    // fontPointSize is 0 when the caret's format sets no size, so the document's default font size
    // is used instead.
    const double size = editor->fontPointSize() > 0 ? editor->fontPointSize()
                                                    : editor->document()->defaultFont().pointSizeF();
    f.setFontPointSize(NextFontSize(size, grow));
    mergeFormat(editor, f);
}

void RichEditCommands::ToggleVerticalAlignment(QTextEdit* editor, bool superscript) {
    const auto wanted = superscript ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignSubScript;
    QTextCharFormat f;
    // Only a second press of the same kind returns to normal; superscript pressed on subscript
    // text switches it to superscript.
    f.setVerticalAlignment(
        editor->currentCharFormat().verticalAlignment() == wanted ? QTextCharFormat::AlignNormal : wanted);
    mergeFormat(editor, f);
}

void RichEditCommands::SetAlignment(QTextEdit* editor, Qt::Alignment alignment) {
    editor->setAlignment(alignment);
}

void RichEditCommands::ChangeIndent(QTextEdit* editor, bool increase) {
    forEachBlock(editor, [increase](QTextCursor& c, const QTextBlock& b) {
        QTextBlockFormat f = b.blockFormat();
        // The result is clamped to the range from 0 to MaxIndent, so decreasing an unindented
        // paragraph leaves it at 0.
        const double indent = f.leftMargin() + (increase ? IndentStep : -IndentStep);
        f.setLeftMargin(qBound(0.0, indent, MaxIndent));
        c.setBlockFormat(f);
    });
}

void RichEditCommands::ToggleList(QTextEdit* editor, bool numbered) {
    const auto style = numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    QTextCursor c = editor->textCursor();
    QTextList* list = c.currentList();
    c.beginEditBlock();
    // Lists are switched off only when the caret's list already has the requested style. A bullet
    // list under the numbering command gets a new numbered list instead.
    if (list && list->format().style() == style) {
        // Off: the paragraphs leave the list.
        forEachBlock(editor, [](QTextCursor& bc, const QTextBlock& b) {
            if (QTextList* l = b.textList()) {
                l->remove(b);
                QTextBlockFormat f = b.blockFormat();
                // Setting the indent to 0 keeps the removed paragraph from staying at the list's
                // indentation level.
                f.setIndent(0);
                bc.setBlockFormat(f);
            }
        });
    } else {
        QTextListFormat format;
        format.setStyle(style);
        c.createList(format);
    }
    c.endEditBlock();
}

void RichEditCommands::ClearFormat(QTextEdit* editor, bool paragraphsToo) {
    QTextCursor c = editor->textCursor();
    c.beginEditBlock();
    // With no selection, the caret's whole paragraph is cleared.
    if (!c.hasSelection())
        c.select(QTextCursor::BlockUnderCursor);
    c.setCharFormat(QTextCharFormat());
    if (paragraphsToo) {
        const QTextBlockFormat plain = defaultParagraph(editor);
        // The paragraph pass uses the editor's own cursor, so without a selection it reaches only
        // the caret's paragraph, the same one cleared above.
        forEachBlock(editor, [&plain](QTextCursor& bc, const QTextBlock& b) {
            if (QTextList* l = b.textList())
                l->remove(b);
            bc.setBlockFormat(plain);
        });
    }
    c.endEditBlock();
    // The current format is reset so that text typed next is plain too.
    editor->setCurrentCharFormat(QTextCharFormat());
}

bool RichEditCommands::FindNext(QTextEdit* editor, const QString& text) {
    if (text.isEmpty())
        return false;
    // The search goes forward from the caret. On failure the caret moves to the start and one more
    // search runs. If that also fails, the caret stays at the start.
    if (editor->find(text))
        return true;
    QTextCursor start = editor->textCursor();
    start.movePosition(QTextCursor::Start);
    editor->setTextCursor(start);
    return editor->find(text);
}

int RichEditCommands::ReplaceAll(QTextEdit* editor, const QString& text, const QString& replacement) {
    if (text.isEmpty())
        return 0;
    QTextDocument* doc = editor->document();
    QTextCursor edit(doc);
    edit.beginEditBlock();
    int count = 0;
    // Without flags the search ignores case. Each search resumes from the end of the text just
    // inserted, so a replacement that contains the searched text is not matched again.
    for (QTextCursor found = doc->find(text); !found.isNull(); found = doc->find(text, found)) {
        found.insertText(replacement);
        ++count;
    }
    edit.endEditBlock();
    return count;
}

QStringList RichEditCommands::Symbols() {
    // Splitting skips empty parts, so a doubled space adds no empty symbol.
    return QString::fromUtf8("√ × ÷ ± ≈ ≠ ≤ ≥ ∞ ° ′ ″ π α β γ δ θ λ μ σ φ ω Δ Σ Ω ∠ ⊥ ∥ △ ○ □ ∈ ∉ ⊂ ⊆ ∪ ∩ ∅ "
                             "∵ ∴ → ← ↑ ↓ ① ② ③ ④ ⑤ ★ ☆ ※ № ℃ ‰ ²  ³ ½ ¼")
        .split(u' ', Qt::SkipEmptyParts);
}

void RichEditCommands::insertSymbol(QTextEdit* editor) {
    QDialog dialog(m_owner);
    dialog.setObjectName(QStringLiteral("frmInsertSymbol"));
    dialog.setWindowTitle(QStringLiteral("插入符号"));
    auto* grid = new QGridLayout(&dialog);
    const QStringList symbols = Symbols();
    // The grid is 12 columns wide: symbol i sits at row i/12 and column i%12, so i = 12 starts row
    // 1.
    for (int i = 0; i < symbols.size(); ++i) {
        auto* button = new QToolButton(&dialog);
        button->setText(symbols[i]);
        button->setMinimumSize(32, 32);
        // A click inserts the symbol at the editor's caret and closes the dialog. Closing the
        // dialog any other way inserts nothing.
        connect(button, &QToolButton::clicked, &dialog, Guarded([&dialog, editor, s = symbols[i]] {
                    editor->insertPlainText(s);
                    dialog.accept();
                }));
        grid->addWidget(button, i / 12, i % 12);
    }
    dialog.exec();
}
