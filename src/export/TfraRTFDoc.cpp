/*
 * Implements one workspace document around a page-layout editor: page and spacing setup, filling
 * with questions under a progress window, and saving or opening in RTF, DOCX and the native
 * format. SaveRTF and SaveDocX are export commands that ask for a file, write it and open it,
 * leaving the document's own file untouched. SaveAs and OpenNative record the file and format that
 * SaveDocument reuses and clear the modified flag; SaveDocumentAs and OpenDocument add the dialogs
 * in front of them.
 */
#include "export/TfraRTFDoc.h"

#include "core/ExportDocument.h"
#include "export/DocumentFileDialog.h"
#include "platform/docx/TextDocumentToDocx.h"
#include "platform/richedit/PageLayoutEdit.h"
#include "platform/richedit/PageRuler.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RvfFormat.h"
#include "ui/ShellHelpers.h"
#include "ui/TfrmPublic_Progress.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
// Offered by the save-as dialog while the document has no file yet.
const QString kNativeDefaultName = QStringLiteral("未命名.rvf");

// The pattern of one of the workspace's filters.
QString patternOf(DocumentFormat format) {
    // A suffix "rtf" gives the pattern "*.rtf".
    return QStringLiteral("*.") + DocumentSaveChoice::FilterOf(format).suffix;
}

// While a program fills the document the editor is not repainted: the progress window's events
// would otherwise draw the pages again after every question.
class RepaintPaused {
public:
    // The earlier update state is kept and restored on destruction, so a pause inside an already
    // paused editor leaves it paused, and the pause also ends if filling throws.
    explicit RepaintPaused(QTextEdit* editor) : m_editor(editor), m_updates(editor->updatesEnabled()) {
        m_editor->setUpdatesEnabled(false);
    }
    ~RepaintPaused() { m_editor->setUpdatesEnabled(m_updates); }
    RepaintPaused(const RepaintPaused&) = delete;
    RepaintPaused& operator=(const RepaintPaused&) = delete;

private:
    QTextEdit* m_editor;
    bool m_updates;
};
} // namespace

// The rulers belong to the page-layout editor; the document only keeps pointers to them. Zero
// margins let the editor fill the whole tab page.
TfraRTFDoc::TfraRTFDoc(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fraRTFDoc"));
    sRichEdtExport = new PageLayoutEdit(this);
    sRichEdtExport->setObjectName(QStringLiteral("sRichEdtExport"));
    sRVruler_h = sRichEdtExport->horizontalRuler();
    sRVruler_V = sRichEdtExport->verticalRuler();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sRichEdtExport);
}

QTextEdit* TfraRTFDoc::CurRVEdit() const {
    return sRichEdtExport->editor();
}

void TfraRTFDoc::InitLayout() {
    sRichEdtExport->setPageSetup(ExportDocument::Page());
    sRichEdtExport->setShowMargins(true);
    sRichEdtExport->setZoomPercent(100);
    sRichEdtExport->setDefaultLineSpacing(ExportDocument::LineSpacing);
    sRichEdtExport->clear();
}

void TfraRTFDoc::FillEditor(QTextEdit* editor, const QStringList& ids, TExportOptions options,
                            const std::function<void()>& step) {
    // The pause covers only the fill; the caret is moved to the start of the document afterwards.
    RepaintPaused paused(editor);
    ExportDocument::Fill(*editor->document(), ids, options, step);
    editor->moveCursor(QTextCursor::Start);
}

void TfraRTFDoc::LoadTiMu(const QStringList& selIDs, TExportOptions eoptions) {
    // Clearing first makes the questions replace the content instead of being appended. The
    // progress total is the number of IDs, advanced by each step callback of the fill.
    sRichEdtExport->clear();
    ProgressSession progress(QStringLiteral("开始输出题目..."), double(selIDs.size()));
    FillEditor(CurRVEdit(), selIDs, eoptions, [&progress] { progress.step(); });
}

void TfraRTFDoc::WriteRTF(const QString& file) const {
    // Both writers receive the page setup along with the text.
    RtfWriter::writeFile(file, *sRichEdtExport->document(), sRichEdtExport->pageSetup());
}

void TfraRTFDoc::WriteDocX(const QString& file) const {
    TextDocumentToDocx::save(*sRichEdtExport->document(), file, sRichEdtExport->pageSetup());
}

QString TfraRTFDoc::SaveRTF() {
    const DocumentSaveChoice::Filter& rtf = DocumentSaveChoice::FilterOf(DocumentFormat::Rtf);
    const QString file =
        DocumentFileDialog::AskSaveFile(this, rtf.name, patternOf(DocumentFormat::Rtf), rtf.suffix);
    // An empty name means the dialog was cancelled: nothing is written or opened. The document's
    // own file name, format and modified flag stay as they were here.
    if (file.isEmpty())
        return {};
    WriteRTF(file);
    OpenWithShell(file);
    return file;
}

QString TfraRTFDoc::SaveDocX() {
    const DocumentSaveChoice::Filter& docx = DocumentSaveChoice::FilterOf(DocumentFormat::Docx);
    const QString file =
        DocumentFileDialog::AskSaveFile(this, docx.name, patternOf(DocumentFormat::Docx), docx.suffix);
    if (file.isEmpty())
        return {};
    WriteDocX(file);
    OpenWithShell(file);
    return file;
}

void TfraRTFDoc::SaveNative(const QString& file) {
    SaveAs(file, DocumentFormat::Native);
}

void TfraRTFDoc::SaveAs(const QString& file, DocumentFormat format) {
    switch (format) {
    case DocumentFormat::Native:
        RvfFormat::saveFile(file, *sRichEdtExport->document(), sRichEdtExport->pageSetup());
        break;
    case DocumentFormat::Rtf:
        WriteRTF(file);
        break;
    case DocumentFormat::Docx:
        WriteDocX(file);
        break;
    }
    // These run only after the write returned, so a writer that throws leaves the modified flag
    // and the remembered file unchanged.
    sRichEdtExport->document()->setModified(false);
    m_fileName = file;
    m_fileFormat = format;
}

void TfraRTFDoc::OpenNative(const QString& file) {
    // The current page setup seeds the value the loader may overwrite; whatever it holds
    // afterwards is applied to the editor.
    PageSetup page = sRichEdtExport->pageSetup();
    RvfFormat::loadFile(file, sRichEdtExport->document(), &page);
    sRichEdtExport->setPageSetup(page);
    sRichEdtExport->document()->setModified(false);
    m_fileName = file;
    m_fileFormat = DocumentFormat::Native;
}

bool TfraRTFDoc::SaveDocument() {
    // Without a file yet, saving falls back to the dialog of SaveDocumentAs; otherwise it writes
    // without asking, in the remembered format.
    if (m_fileName.isEmpty())
        return SaveDocumentAs();
    SaveAs(m_fileName, m_fileFormat);
    return true;
}

bool TfraRTFDoc::SaveDocumentAs() {
    // A document with a file offers that file again, in its folder.
    const DocumentSaveChoice choice =
        DocumentFileDialog::AskSaveDocument(this, m_fileName.isEmpty() ? kNativeDefaultName : m_fileName);
    // Cancel returns false; otherwise the chosen format is written and remembered by SaveAs.
    if (choice.file.isEmpty())
        return false;
    SaveAs(choice.file, choice.format);
    return true;
}

bool TfraRTFDoc::OpenDocument() {
    const QString file = DocumentFileDialog::AskOpenFile(
        this, DocumentSaveChoice::FilterOf(DocumentFormat::Native).name, patternOf(DocumentFormat::Native));
    // Only the native format is offered for opening.
    if (file.isEmpty())
        return false;
    OpenNative(file);
    return true;
}

void TfraRTFDoc::NewDocument() {
    // Only the content is cleared; the page setup stays. The file is forgotten so the next save
    // asks for one.
    sRichEdtExport->clear();
    m_fileName.clear();
    m_fileFormat = DocumentFormat::Native;
}
