#pragma once

#include "data/ExportTypes.h"
#include "platform/docx/DocxDocument.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

class TTiMu;

// The export "输出到Word": a Word document with a title and, per question, its number line with
// the chosen properties, the chosen texts and pictures, and page numbers in the footer. The
// document is written to a temporary file and opened with the desktop's default application for
// Word documents; the program never saves it anywhere else.
class WordExport {
public:
    static constexpr double MarginPt = 40;

    // The whole document, without any display. step runs once per question written.
    static DocxDocument BuildDocument(const QStringList& ids, TExportOptions options, const QDate& today,
                                      const std::function<void()>& step = {});
    // Appends one question's block the way the title and earlier blocks left the document.
    static void WriteQuestion(DocxDocument& doc, const TTiMu& tiMu, int number);
    static QString Title(const QDate& today);

    // The job's document in a temporary folder under a dated name that no earlier export uses.
    static QString TemporaryFileName(const QDateTime& now);

    // Runs the export of the job and frees it. Returns the file written and opened, or an empty
    // string when no application for Word documents is registered (a warning is shown then).
    // Errors of the database or the file reach the caller; the progress window is hidden either way.
    static QString Export2Word(std::unique_ptr<TExportContent> job);
};
