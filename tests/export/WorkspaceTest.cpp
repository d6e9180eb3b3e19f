// The document workspace: filling a document with exported questions, replacing and closing it,
// saving it (RTF, DOCX, the native format) and the editing commands.
#include "DocumentComparison.h"
#include "ExportFixture.h"

#include "core/TTiMu.h"
#include "export/DocumentSaveChoice.h"
#include "export/RichEditCommands.h"
#include "export/TfraModuleExportLocal.h"
#include "export/TfraRTFDoc.h"
#include "platform/richedit/PageLayoutEdit.h"
#include "platform/richedit/PageRuler.h"
#include "platform/richtext/RtfReader.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QWheelEvent>

namespace {

class WorkspaceTest : public ExportFixture {
protected:
    // The module is shown so that visibility, focus and key checks behave as on screen. cleared
    // counts OnDocCleared calls.
    WorkspaceTest() {
        module.InitModulelayout();
        module.OnDocCleared = [this] { ++cleared; };
        module.resize(1000, 800);
        module.show();
    }
    // This needs a current document, since CurrentDoc() is dereferenced without a check.
    QString text() const { return PlainWithPictures(*module.CurrentDoc()->CurRVEdit()->document()); }
    // number(2, 17) gives "2.(编号：17)".
    QString number(int n, qint64 row) const { return QStringLiteral("%1.(编号：%2)").arg(n).arg(row); }

    // Types a name into the file dialog's name box as the pupil does, with the focus in it: without
    // the focus the dialog puts the proposed file back in the box once its folder has been read
    // (seen when that reading comes late, under the sanitizers).
    static void typeName(QFileDialog* dialog, const QString& name) {
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        dialog->activateWindow();
        edit->setFocus();
        // The wait for focus is at most 5000 ms. The ASSERT returns only from this helper.
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->hasFocus(); }, 5000));
        edit->setText(name);
    }

    // Answers the next file dialog with the file (or cancels with an empty name); its name filters
    // and proposed file name go to the pointers when given; a filter given is chosen first.
    static void answerFileDialog(const QString& file, QStringList* filters = nullptr,
                                 QString* proposed = nullptr, const QString& filter = {}) {
        // Any other modal window is closed so it cannot block the test. Filters and the proposed
        // name are read before the dialog is changed. A given filter is selected before the folder
        // and the name, so the typed name is the last thing set. accept is called by name because
        // it is a slot. The lambda copies the pointers, so the caller's variables must outlive the
        // dialog, which the synchronous trigger calls in these tests ensure.
        WhenModalOpens([=](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) {
                w->close();
                return;
            }
            if (filters)
                *filters = dialog->nameFilters();
            if (proposed)
                if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                    *proposed = edit->text();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            dialog->setDirectory(QFileInfo(file).absolutePath());
            typeName(dialog, QFileInfo(file).fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    // The same, with a filter chosen before the name is typed.
    static void answerFileDialogWithFilter(const QString& file, const QString& filter) {
        answerFileDialog(file, nullptr, nullptr, filter);
    }

    // The module is declared after the base class members, so it is destroyed before the notebook
    // and the home folder.
    TfraModuleExportLocal module;
    int cleared = 0;
};

// What a written file holds, by its first bytes.
QString formatOnDisk(const QString& file) {
    // A file that cannot be opened reads as "missing". Any zip archive reads as "docx". Unknown
    // contents come back as the hex of up to eight bytes, so a failure message shows what was
    // written.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("missing");
    const QByteArray head = f.read(8);
    if (head.startsWith("{\\rtf"))
        return QStringLiteral("rtf");
    if (head.startsWith("PK"))
        return QStringLiteral("docx");
    if (head.startsWith("QUIRERVF"))
        return QStringLiteral("rvf");
    return QString::fromLatin1(head.toHex());
}

TEST_F(WorkspaceTest, ThreeQuestionsComeInListOrderNumberedOneToThree) {
    const QStringList ids = addABC();
    // Filling leaves the caret at the start of the document.
    module.CreateRTFDoc()->LoadTiMu(ids, TExportOptions::all());
    const QString t = text();
    const qsizetype a = t.indexOf(number(1, rowA)), b = t.indexOf(number(2, rowB)),
                    c = t.indexOf(number(3, rowC));
    ASSERT_GE(a, 0) << t.toStdString();
    EXPECT_EQ(a, 0); // the document starts with A's block
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(t.indexOf("甲题的题目"), b);
    EXPECT_GT(t.indexOf("乙题第二行"), b);
    EXPECT_GT(t.indexOf("丙题的答案"), c);
    EXPECT_EQ(t.count("[图]"), 4);
    EXPECT_EQ(module.CurrentDoc()->CurRVEdit()->textCursor().position(), 0);
}

TEST_F(WorkspaceTest, FillingInOrderGivesTheDocumentOfBlocksWrittenAtTheStartFromLastToFirst) {
    const QStringList ids = addABC();
    TfraRTFDoc ours;
    ours.InitLayout();
    // FillEditor must produce what a single cursor makes when it writes each block with its number
    // p, last question first.
    TfraRTFDoc::FillEditor(ours.CurRVEdit(), ids, TExportOptions::all());
    TfraRTFDoc reference;
    reference.InitLayout();
    QTextCursor caret = reference.CurRVEdit()->textCursor();
    for (int p = int(ids.size()); p >= 1; --p) {
        TTiMu t(ids[p - 1]);
        t.ExportOptions = TExportOptions::all();
        t.ExporttoRTF(p, caret);
    }
    // The same text, fonts, colours, paragraphs and pictures (the start-first way also leaves a
    // picture's format on the empty paragraph marks after it, which nobody sees).
    DocumentComparison::ExpectSameVisible(*reference.CurRVEdit()->document(), *ours.CurRVEdit()->document());
    EXPECT_EQ(PlainWithPictures(*reference.CurRVEdit()->document()),
              PlainWithPictures(*ours.CurRVEdit()->document()));
}

TEST_F(WorkspaceTest, LevelOnlyStillWritesEveryNumberLineWithItsLevel) {
    const QStringList ids = addABC();
    module.CreateRTFDoc()->LoadTiMu(ids, {oCengJi});
    // SkipEmptyParts drops the empty paragraphs between blocks, so only the number lines remain.
    const QStringList lines = text().split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, QStringList({number(1, rowA) + "层级：3；", number(2, rowB) + "层级：0；",
                                  number(3, rowC) + "层级：5；"}));
}

TEST_F(WorkspaceTest, TheDocumentHasA4PagesTheMarginsRulersZoomAndLineSpacing) {
    TfraRTFDoc* doc = module.CreateRTFDoc();
    const PageSetup page = doc->sRichEdtExport->pageSetup();
    EXPECT_EQ(page.paperWidthMm, 210);
    EXPECT_EQ(page.paperHeightMm, 297);
    // QMarginsF takes left, top, right and bottom, so 15 mm is left and top and 10 mm is right and
    // bottom.
    EXPECT_EQ(page.marginsMm(), QMarginsF(15, 15, 10, 10));
    EXPECT_TRUE(doc->sRichEdtExport->showMargins());
    EXPECT_EQ(doc->sRichEdtExport->zoomPercent(), 100);
    EXPECT_EQ(doc->sRichEdtExport->defaultLineSpacing(), 150);
    EXPECT_TRUE(doc->sRVruler_h && doc->sRVruler_V);
    EXPECT_EQ(doc->sRVruler_h->orientation(), Qt::Horizontal);
    EXPECT_EQ(module.pcExport->tabText(0), "未命名1");
    // With one document the tab bar stays hidden. The bar is visible only because the module is
    // shown.
    EXPECT_FALSE(module.pcExport->tabBar()->isVisible());
    // The wheel scrolls, it never zooms, also with Ctrl held.
    QWidget* viewport = doc->CurRVEdit()->viewport();
    // An upward notch of 120 with Ctrl held would zoom in many editors. Here the zoom must stay at
    // 100.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(doc->sRichEdtExport->zoomPercent(), 100);
    // The paragraphs of a filled document keep the line spacing.
    addABC();
    doc->LoadTiMu({"qA"}, {oCengJi, oTiMu_Txt});
    const QTextBlockFormat f = doc->CurRVEdit()->document()->begin().blockFormat();
    EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_EQ(f.lineHeight(), 150);
}

// Six questions with pictures take the pages they take in the RTF and DOCX files: a picture's
// line is not stretched by the document's 150 % spacing.
TEST_F(WorkspaceTest, LinesHoldingAPictureKeepSingleSpacingTextLinesTheirOwn) {
    const QStringList ids = addABC();
    TfraRTFDoc* doc = module.CreateRTFDoc();
    doc->LoadTiMu(ids, TExportOptions::all());
    int pictures = 0, texts = 0;
    // Each paragraph is checked for proportional spacing. Picture lines must be at 100, and
    // non-empty text lines at 150. Empty paragraphs are checked only for the type.
    for (QTextBlock b = doc->CurRVEdit()->document()->begin(); b.isValid(); b = b.next()) {
        bool picture = false;
        for (auto it = b.begin(); !it.atEnd(); ++it)
            picture = picture || it.fragment().charFormat().isImageFormat();
        const QTextBlockFormat f = b.blockFormat();
        EXPECT_EQ(f.lineHeightType(), QTextBlockFormat::ProportionalHeight) << b.text().toStdString();
        if (picture) {
            ++pictures;
            EXPECT_EQ(f.lineHeight(), 100);
        } else if (!b.text().isEmpty()) {
            ++texts;
            EXPECT_EQ(f.lineHeight(), 150) << b.text().toStdString();
        }
    }
    EXPECT_EQ(pictures, 4);
    // The four pictures of A, B and C each sit in a picture paragraph, and there are more than six
    // text lines.
    EXPECT_GT(texts, 6);
}

TEST_F(WorkspaceTest, ASecondExportReplacesTheFirstDocumentWithoutAsking) {
    const QStringList ids = addABC();
    // QPointer turns null when the first document is deleted, which shows it was replaced and not
    // kept.
    QPointer<TfraRTFDoc> first = module.CreateRTFDoc();
    first->LoadTiMu(ids, {oCengJi});
    // This is an unsaved edit that a close question would normally ask about.
    first->CurRVEdit()->insertPlainText("未保存的修改");
    bool asked = false;
    WhenModalOpens(
        [&](QWidget* w) {
            asked = true;
            w->close();
        },
        300);
    TfraRTFDoc* second = module.CreateRTFDoc();
    second->LoadTiMu({"qB"}, {oCengJi});
    // Waiting lets events run long enough for any question to appear before asked is checked.
    QTest::qWait(400);
    EXPECT_FALSE(asked);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(module.docCount(), 1);
    EXPECT_EQ(module.CurrentDoc(), second);
    EXPECT_EQ(module.pcExport->tabText(0), "未命名1");
    EXPECT_EQ(text(), number(1, rowB) + "层级：0；\n");
    // Replacing a document does not fire OnDocCleared, because a document is still open.
    EXPECT_EQ(cleared, 0); // replacing is not closing the last document
}

TEST_F(WorkspaceTest, ClosingAsksAndOnlyYesClosesThenTheWorkspaceReportsItIsEmpty) {
    module.CreateRTFDoc();
    QString question;
    // AnswerBox answers the next message box with No and records its text. The document stays, and
    // nothing is reported.
    AnswerBox(QMessageBox::No, &question);
    EXPECT_FALSE(module.CloseCurrentDoc());
    EXPECT_EQ(question, "是否要关闭当前文档？");
    EXPECT_EQ(module.docCount(), 1);
    EXPECT_EQ(cleared, 0);
    AnswerBox(QMessageBox::Yes);
    EXPECT_TRUE(module.CloseCurrentDoc());
    EXPECT_EQ(module.docCount(), 0);
    EXPECT_EQ(cleared, 1);
    // With no document left, CloseCurrentDoc returns false without asking.
    EXPECT_FALSE(module.CloseCurrentDoc()); // nothing left: no question
    // Leaving the page frees the document without a question.
    module.CreateRTFDoc();
    // FreeFirstDoc closes without asking but still reports the empty workspace, so cleared reaches
    // 2.
    module.FreeFirstDoc();
    EXPECT_EQ(module.docCount(), 0);
    EXPECT_EQ(cleared, 2);
}

TEST_F(WorkspaceTest, SaveAsRtfWritesTheDocumentAndOpensItCancellingWritesNothing) {
    const QStringList ids = addABC();
    module.CreateRTFDoc()->LoadTiMu(ids, TExportOptions::all());
    QTemporaryDir out;
    QStringList filters;
    // Cancelling the dialog writes no file, opens nothing and keeps the document.
    answerFileDialog({}, &filters);
    module.actMySave->trigger();
    EXPECT_EQ(filters, QStringList({"富文本文档 (*.rtf)"}));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_TRUE(opened.files.isEmpty());
    EXPECT_EQ(module.docCount(), 1);

    answerFileDialog(out.path() + "/卷子"); // the suffix comes from the dialog
    module.actMySave->trigger();
    const QString file = out.path() + "/卷子.rtf";
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(opened.files, QStringList({file}));
    QTextDocument back;
    // The RTF is read back with the project's reader, so the blocks' order and all four pictures
    // must survive the round trip.
    RtfReader::readFile(file, &back);
    const QString t = PlainWithPictures(back);
    EXPECT_TRUE(t.startsWith(number(1, rowA))) << t.toStdString();
    EXPECT_GT(t.indexOf(number(3, rowC)), t.indexOf(number(2, rowB)));
    EXPECT_EQ(t.count("[图]"), 4);
}

TEST_F(WorkspaceTest, SaveAsWordDocumentOffersItsFilterAndOpensTheFile) {
    addABC();
    module.CreateRTFDoc()->LoadTiMu({"qA"}, TExportOptions::all());
    QTemporaryDir out;
    QStringList filters;
    answerFileDialog(out.path() + "/卷子", &filters);
    module.actmySaveAs->trigger();
    EXPECT_EQ(module.actmySaveAs->text(), "另存为 Word文档（DocX)");
    EXPECT_EQ(filters, QStringList({"word文档（2007以上） (*.docx)"}));
    const QString file = out.path() + "/卷子.docx";
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(opened.files, QStringList({file}));
}

TEST_F(WorkspaceTest, TheNativeFormatRoundTripsTheDocumentExactly) {
    const QStringList ids = addABC();
    TfraRTFDoc* doc = module.CreateRTFDoc();
    doc->LoadTiMu(ids, TExportOptions::all());
    // The bold format is the user's own, so the round trip must keep a format the fill did not
    // make.
    RichEditCommands::ToggleBold(doc->CurRVEdit()); // a format of the user's own
    QTemporaryDir out;
    QStringList filters;
    QString proposed;
    answerFileDialog(out.path() + "/错题", &filters, &proposed);
    module.commands->rvActSave1->trigger();
    EXPECT_EQ(filters,
              QStringList({"思笺默认格式 (*.rvf)", "富文本文档 (*.rtf)", "word文档（2007以上） (*.docx)"}));
    EXPECT_EQ(proposed, "未命名.rvf");
    const QString file = out.path() + "/错题.rvf";
    ASSERT_EQ(doc->fileName(), file);
    // Saving again goes to the same file without a dialog.
    doc->CurRVEdit()->moveCursor(QTextCursor::End);
    doc->CurRVEdit()->insertPlainText("补充");
    // No dialog watcher is registered for this second save, so it writes straight to
    // doc->fileName().
    module.commands->rvActSave1->trigger();

    TfraRTFDoc reopened;
    reopened.InitLayout();
    // The open dialog is answered with the saved file. The comparison needs the text added by the
    // second save and the bold format, and the page setup must match too.
    answerFileDialog(file);
    ASSERT_TRUE(reopened.OpenDocument());
    DocumentComparison::ExpectIdentical(*doc->CurRVEdit()->document(), *reopened.CurRVEdit()->document());
    EXPECT_EQ(reopened.sRichEdtExport->pageSetup(), doc->sRichEdtExport->pageSetup());
}

TEST(DocumentSaveChoice, TheTypedExtensionDecidesElseTheFilterAddsItsOwn) {
    using F = DocumentFormat;
    const struct {
        const char* typed;
        F filter;
        const char* file;
        F format;
    } cases[] = {
        {"/d/卷子", F::Native, "/d/卷子.rvf", F::Native},
        {"/d/卷子", F::Rtf, "/d/卷子.rtf", F::Rtf},
        {"/d/卷子", F::Docx, "/d/卷子.docx", F::Docx},
        {"/d/卷子.rtf", F::Native, "/d/卷子.rtf", F::Rtf},
        {"/d/卷子.RTF", F::Docx, "/d/卷子.RTF", F::Rtf},
        {"/d/卷子.rvf", F::Rtf, "/d/卷子.rvf", F::Native},
        {"/d/卷子.docx", F::Native, "/d/卷子.docx", F::Docx},
        {"/d/卷子.txt", F::Rtf, "/d/卷子.txt.rtf", F::Rtf},
        {"/d/卷子.2024", F::Native, "/d/卷子.2024.rvf", F::Native},
        {"/d/卷子.", F::Docx, "/d/卷子.docx", F::Docx},
        {"/d/期中.rtf/卷子", F::Native, "/d/期中.rtf/卷子.rvf", F::Native}, // a folder's dot is no extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // An extension typed as .rvf, .rtf or .docx, in any case, decides the format and keeps the
        // name as typed. Otherwise the filter's suffix is appended, so "卷子.txt" with RTF becomes
        // "卷子.txt.rtf". A trailing dot takes the suffix without a second dot.
        const DocumentSaveChoice choice = DocumentSaveChoice::Decide(QString::fromUtf8(c.typed), c.filter);
        EXPECT_EQ(choice.file, QString::fromUtf8(c.file));
        EXPECT_EQ(choice.format, c.format);
    }
    // For every filter, its text must map back to its own format, which is what the save dialog's
    // choice relies on.
    for (const DocumentSaveChoice::Filter& f : DocumentSaveChoice::Filters())
        EXPECT_EQ(DocumentSaveChoice::FormatOfFilterText(DocumentSaveChoice::FilterText(f.format)), f.format);
}

// "另存为" writes the format the file's name says: the chosen filter's, or the typed extension's.
TEST_F(WorkspaceTest, SaveAsWritesTheFormatTheFileNameSays) {
    addABC();
    TfraRTFDoc* doc = module.CreateRTFDoc();
    doc->LoadTiMu({"qA"}, TExportOptions::all());
    QTemporaryDir out;
    const struct {
        // When no filter is given, the dialog's own proposal is used, and the first case shows
        // that this is the native format.
        const char* filter; // empty: the one the dialog proposes
        const char* typed;
        const char* written;
        const char* format;
    } cases[] = {
        {"", "卷子", "卷子.rvf", "rvf"},
        {"富文本文档 (*.rtf)", "试卷", "试卷.rtf", "rtf"},
        {"", "打印.rtf", "打印.rtf", "rtf"},
        {"", "打印.docx", "打印.docx", "docx"},
        {"富文本文档 (*.rtf)", "原样.rvf", "原样.rvf", "rvf"},
        {"word文档（2007以上） (*.docx)", "笔记.txt", "笔记.txt.docx", "docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = out.path() + "/" + QString::fromUtf8(c.typed);
        if (*c.filter)
            answerFileDialogWithFilter(typed, QString::fromUtf8(c.filter));
        else
            answerFileDialog(typed);
        module.commands->rvActSaveAs->trigger();
        const QString written = out.path() + "/" + QString::fromUtf8(c.written);
        // Both the bytes on disk and the document's file name must follow the name that was
        // decided.
        EXPECT_EQ(formatOnDisk(written), c.format);
        EXPECT_EQ(doc->fileName(), written);
    }
    // Six cases give six files, so no case also wrote under another name. Save as through these
    // commands opens nothing.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 6); // nothing under another name
    EXPECT_TRUE(opened.files.isEmpty());

    // A name that becomes an existing file's is replaced only after the dialog asked about it.
    // The dialog offers the document's own file first.
    QString asked;
    QString proposed;
    QString proposedFolder;
    WhenModalOpens([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dialog);
        // The dialog proposes the document's last file, 笔记.txt.docx, in its folder.
        proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
        proposedFolder = dialog->directory().absolutePath();
        dialog->setDirectory(out.path());
        typeName(dialog, "卷子");
        // The box watcher is registered inside the dialog's callback, so it catches the overwrite
        // question that accept raises. Yes lets 卷子.rvf be replaced.
        AnswerBox(QMessageBox::Yes, &asked);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    module.commands->rvActSaveAs->trigger();
    EXPECT_EQ(proposed, "笔记.txt.docx");
    EXPECT_EQ(proposedFolder, QDir(out.path()).absolutePath());
    EXPECT_TRUE(asked.contains("卷子.rvf")) << asked.toStdString();
    EXPECT_EQ(doc->fileName(), out.path() + "/卷子.rvf");

    // "保存文档" then keeps the file in the format it was saved as.
    answerFileDialogWithFilter(out.path() + "/再存", "富文本文档 (*.rtf)");
    module.commands->rvActSaveAs->trigger();
    doc->CurRVEdit()->moveCursor(QTextCursor::End);
    doc->CurRVEdit()->insertPlainText("补充");
    // After a save as RTF, the plain save keeps RTF, and reading back shows the text added
    // afterwards.
    module.commands->rvActSave1->trigger();
    EXPECT_EQ(formatOnDisk(out.path() + "/再存.rtf"), "rtf");
    QTextDocument back;
    RtfReader::readFile(out.path() + "/再存.rtf", &back);
    EXPECT_TRUE(back.toPlainText().endsWith("补充"));
}

TEST_F(WorkspaceTest, TheModuleOffersItsToolBarAndTheStockCommandsWithTheirShortcuts) {
    QStringList bar;
    // Separators are left out, so only the three command texts are compared.
    for (QAction* a : module.barModuleBase->actions())
        if (!a->isSeparator())
            bar << a->text();
    EXPECT_EQ(bar, QStringList({"打印", "页面设置", "存成文档"}));
    // The main window reaches these by name.
    for (const char* name : {"rvActSave1", "actPrint1", "actPageSetup1"})
        EXPECT_TRUE(module.findChild<QAction*>(name)) << name;
    const RichEditCommands& c = *module.commands;
    EXPECT_EQ(c.rvActBold->shortcut(), QKeySequence("Ctrl+B"));
    EXPECT_EQ(c.rvActItalic->shortcut(), QKeySequence("Ctrl+I"));
    EXPECT_EQ(c.rvActUnderline->shortcut(), QKeySequence("Ctrl+U"));
    EXPECT_EQ(c.rvActOpen->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(c.rvActNew->shortcut(), QKeySequence("Ctrl+N"));
    EXPECT_EQ(c.rvActSave1->text(), "保存文档");
    // Without a document the editing commands do nothing; "新建" makes one.
    c.rvActBold->trigger();
    EXPECT_EQ(module.docCount(), 0);
    c.rvActNew->trigger();
    EXPECT_EQ(module.docCount(), 1);
    // Ctrl+B in the editor makes the typed text bold.
    QTextEdit* editor = module.CurrentDoc()->CurRVEdit();
    // The key click reaches the shortcut only in an active window with focus in the editor, so the
    // test waits for both.
    QApplication::setActiveWindow(&module);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&module));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, "abc");
    EXPECT_EQ(editor->document()->toPlainText(), "abc");
    EXPECT_EQ(editor->document()->begin().begin().fragment().charFormat().fontWeight(), QFont::Bold);
}

TEST_F(WorkspaceTest, EditingCommandsChangeTheDocument) {
    TfraRTFDoc* doc = module.CreateRTFDoc();
    QTextEdit* e = doc->CurRVEdit();
    e->setPlainText("第一段 苹果\n第二段 苹果 苹果");
    e->moveCursor(QTextCursor::Start);
    // Indent: steps of 20 up to 200, never below 0.
    for (int i = 0; i < 15; ++i)
        RichEditCommands::ChangeIndent(e, true);
    EXPECT_EQ(e->document()->begin().blockFormat().leftMargin(), RichEditCommands::MaxIndent);
    for (int i = 0; i < 15; ++i)
        RichEditCommands::ChangeIndent(e, false);
    EXPECT_EQ(e->document()->begin().blockFormat().leftMargin(), 0);
    // Bullets on and off again; numbering.
    RichEditCommands::ToggleList(e, false);
    ASSERT_TRUE(e->textCursor().currentList());
    EXPECT_EQ(e->textCursor().currentList()->format().style(), QTextListFormat::ListDisc);
    RichEditCommands::ToggleList(e, false);
    EXPECT_FALSE(e->document()->begin().textList());
    RichEditCommands::ToggleList(e, true);
    EXPECT_EQ(e->textCursor().currentList()->format().style(), QTextListFormat::ListDecimal);
    // Clear format takes the paragraph out of the list and back to the default spacing.
    RichEditCommands::ClearFormat(e, true);
    EXPECT_FALSE(e->document()->begin().textList());
    EXPECT_EQ(e->document()->begin().blockFormat().lineHeight(), 150);
    // Font size ladder, find (wrapping) and replace as one undo step.
    EXPECT_EQ(RichEditCommands::NextFontSize(12, true), 14);
    EXPECT_EQ(RichEditCommands::NextFontSize(13, false), 12);
    EXPECT_EQ(RichEditCommands::NextFontSize(72, true), 72);
    // From the end, FindNext wraps to the first "苹果".
    e->moveCursor(QTextCursor::End);
    EXPECT_TRUE(RichEditCommands::FindNext(e, "苹果"));
    EXPECT_EQ(e->textCursor().selectedText(), "苹果");
    // The replacement contains the search text, yet the count stays 3, so replaced text is not
    // searched again. One undo restores the whole text.
    EXPECT_EQ(RichEditCommands::ReplaceAll(e, "苹果", "香蕉苹果"), 3);
    EXPECT_EQ(e->toPlainText(), "第一段 香蕉苹果\n第二段 香蕉苹果 香蕉苹果");
    e->undo();
    EXPECT_EQ(e->toPlainText(), "第一段 苹果\n第二段 苹果 苹果");
    // Superscript toggles.
    e->selectAll();
    // Applying superscript twice to the same selection brings it back to normal.
    RichEditCommands::ToggleVerticalAlignment(e, true);
    EXPECT_EQ(e->document()->begin().begin().fragment().charFormat().verticalAlignment(),
              QTextCharFormat::AlignSuperScript);
    e->selectAll();
    RichEditCommands::ToggleVerticalAlignment(e, true);
    EXPECT_EQ(e->document()->begin().begin().fragment().charFormat().verticalAlignment(),
              QTextCharFormat::AlignNormal);
}

TEST_F(WorkspaceTest, PrintPageSetupPreviewAndSymbolsOpenTheirDialogs) {
    module.CreateRTFDoc()->CurRVEdit()->setPlainText("x");
    // Each action must open some modal window. Its class name is recorded and the window is
    // closed.
    for (QAction* a : {module.actPrint, module.actPageSetup, module.actPrintPreview}) {
        QString opened;
        WhenModalOpens([&](QWidget* w) {
            opened = w->metaObject()->className();
            w->close();
        });
        a->trigger();
        EXPECT_FALSE(opened.isEmpty()) << a->text().toStdString();
    }
    QTextEdit* e = module.CurrentDoc()->CurRVEdit();
    e->moveCursor(QTextCursor::End);
    WhenModalOpens([](QWidget* w) {
        const auto buttons = w->findChildren<QAbstractButton*>();
        ASSERT_FALSE(buttons.isEmpty());
        // The first button of the symbol window inserts the first symbol at the caret, after "x".
        buttons.first()->click();
    });
    module.commands->rvActInsertSymbol->trigger();
    EXPECT_EQ(e->toPlainText(), "x" + RichEditCommands::Symbols().first());
}

TEST_F(WorkspaceTest, FillingIsNotUndoable) {
    const QStringList ids = addABC();
    TfraRTFDoc* doc = module.CreateRTFDoc();
    doc->LoadTiMu(ids, TExportOptions::all());
    // Filling must leave nothing to undo, so undo cannot empty the exported document.
    EXPECT_FALSE(doc->CurRVEdit()->document()->isUndoAvailable());
}

} // namespace
