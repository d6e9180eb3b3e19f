#pragma once

#include "core/ExportTypes.h"
#include "platform/richtext/PageSetup.h"

#include <QStringList>
#include <functional>
#include <memory>

class Connection;
class QTextDocument;

// The document of exported questions that the workspace shows, prints and saves: each question's
// export block in list order, numbered from 1. Fill writes into any document (the workspace's
// editor holds one); an ExportDocument object owns a document laid out as a new workspace document,
// for writing files without any window.
class ExportDocument {
public:
    static constexpr int LineSpacing = 150; // percent, of every paragraph the fill writes
    // A4 with margins 15/15/10/10 mm.
    static PageSetup Page();

    // Appends the questions to the end of the document. step runs once per question. The filling
    // is not undoable: the undo stack starts afterwards. Questions are read through the connection
    // (the main one when none is given). Throws DbError.
    static void Fill(QTextDocument& document, const QStringList& ids, TExportOptions options,
                     const std::function<void()>& step = {}, Connection* connection = nullptr);

    ExportDocument();
    ~ExportDocument();
    ExportDocument(const ExportDocument&) = delete;
    ExportDocument& operator=(const ExportDocument&) = delete;

    QTextDocument& document() const { return *m_document; }
    void fill(const QStringList& ids, TExportOptions options, Connection* connection = nullptr);
    // The document as RTF and as a Word document on the page. Throw RichTextError / DocxError.
    void writeRtf(const QString& file) const;
    void writeDocx(const QString& file) const;

private:
    std::unique_ptr<QTextDocument> m_document;
};
