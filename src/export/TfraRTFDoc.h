#pragma once

#include "core/ExportTypes.h"
#include "export/DocumentSaveChoice.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class PageLayoutEdit;
class PageRuler;
class QTextEdit;

// One document of the workspace: a page-layout editor (A4 pages, margins, rulers, zoom) holding
// the exported questions, which the user edits, prints and saves.
class TfraRTFDoc : public QWidget {
    Q_OBJECT
public:
    explicit TfraRTFDoc(QWidget* parent = nullptr);

    PageLayoutEdit* sRichEdtExport;
    PageRuler* sRVruler_h;
    PageRuler* sRVruler_V;
    // The rich-text editor inside the page-layout editor; every operation works on it.
    QTextEdit* CurRVEdit() const;

    // Page and editor settings: margins 15/15/10/10 mm, margins shown, zoom 100 %, 150 % line spacing.
    void InitLayout();
    // Fills the document with the questions in list order, numbered 1 to N, with the progress window.
    void LoadTiMu(const QStringList& selIDs, TExportOptions eoptions);
    // The filling itself (ExportDocument::Fill) into the editor, without any window; the caret ends
    // at the start.
    static void FillEditor(QTextEdit* editor, const QStringList& ids, TExportOptions options,
                           const std::function<void()>& step = {});

    // Asks for a file, saves as RTF (or DOCX) and opens the file with the desktop's application.
    // Cancelling writes nothing. Returns the file, or empty.
    QString SaveRTF();
    QString SaveDocX();
    // The same without the dialog and without opening the file. Throw RichTextError / DocxError.
    void WriteRTF(const QString& file) const;
    void WriteDocX(const QString& file) const;

    // The document's file and the format it is kept in there; "保存文档" writes it in that format
    // again. The native ".rvf" format keeps the document exactly, with its page setup.
    QString fileName() const { return m_fileName; }
    DocumentFormat fileFormat() const { return m_fileFormat; }
    void SaveNative(const QString& file);
    void SaveAs(const QString& file, DocumentFormat format);
    void OpenNative(const QString& file);
    // "保存文档" (asks only when the document has no file yet), "另存为" (always asks; the format
    // follows the chosen filter or the typed extension), "打开". False when the dialog was cancelled.
    bool SaveDocument();
    bool SaveDocumentAs();
    bool OpenDocument();
    // "新建": an empty document with the same page settings.
    void NewDocument();

private:
    QString m_fileName;
    DocumentFormat m_fileFormat = DocumentFormat::Native;
};
