#include "core/ExportDocument.h"

#include "core/TTiMu.h"
#include "platform/docx/TextDocumentToDocx.h"
#include "platform/richtext/PictureObjectHandler.h"
#include "platform/richtext/RtfWriter.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The program's filling is no edit of the user's: the undo stack is off meanwhile and starts empty
// afterwards.
class UndoPaused {
public:
    explicit UndoPaused(QTextDocument& document) : m_document(document) {
        m_document.setUndoRedoEnabled(false);
    }
    ~UndoPaused() { m_document.setUndoRedoEnabled(true); }
    UndoPaused(const UndoPaused&) = delete;
    UndoPaused& operator=(const UndoPaused&) = delete;

private:
    QTextDocument& m_document;
};
} // namespace

PageSetup ExportDocument::Page() {
    PageSetup page; // A4
    page.leftMm = 15;
    page.topMm = 15;
    page.rightMm = 10;
    page.bottomMm = 10;
    return page;
}

void ExportDocument::Fill(QTextDocument& document, const QStringList& ids, TExportOptions options,
                          const std::function<void()>& step, Connection* connection) {
    UndoPaused paused(document);
    QTextCursor cursor(&document);
    for (int p = 1; p <= ids.size(); ++p) {
        // Each question's block goes after the ones already written (the block leaves the cursor at
        // the start of the document), so the work grows with the number of questions, not with its
        // square.
        cursor.movePosition(QTextCursor::End);
        TTiMu tiMu = connection ? TTiMu(*connection, ids.at(p - 1)) : TTiMu(ids.at(p - 1));
        tiMu.ExportOptions = options;
        tiMu.ExporttoRTF(p, cursor);
        if (step)
            step();
    }
}

ExportDocument::ExportDocument() : m_document(std::make_unique<QTextDocument>()) {
    PictureObjectHandler::install(m_document.get());
    // The line spacing of an empty workspace document; the paragraphs written inherit it.
    QTextBlockFormat spacing;
    spacing.setLineHeight(LineSpacing, QTextBlockFormat::ProportionalHeight);
    QTextCursor(m_document.get()).mergeBlockFormat(spacing);
}

ExportDocument::~ExportDocument() = default;

void ExportDocument::fill(const QStringList& ids, TExportOptions options, Connection* connection) {
    Fill(*m_document, ids, options, {}, connection);
}

void ExportDocument::writeRtf(const QString& file) const {
    RtfWriter::writeFile(file, *m_document, Page());
}

void ExportDocument::writeDocx(const QString& file) const {
    TextDocumentToDocx::save(*m_document, file, Page());
}
