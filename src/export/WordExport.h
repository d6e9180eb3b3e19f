#pragma once

#include "core/ExportTypes.h"
#include "platform/docx/DocxDocument.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <functional>
#include <memory>

class TTiMu;

// The export "输出到Word": a Word document with a title and, per question, its number line with
// the chosen properties, the chosen texts and pictures, and page numbers in the footer. The
// document is written into the pupil's documents folder and opened with the word processor.
class WordExport {
public:
    static constexpr double MarginPt = 40;

    // The whole document, without any display. step runs once per question written.
    static DocxDocument BuildDocument(const QStringList& ids, TExportOptions options, const QDate& today,
                                      const std::function<void()>& step = {});
    // Appends one question's block the way the title and earlier blocks left the document.
    static void WriteQuestion(DocxDocument& doc, const TTiMu& tiMu, int number);
    static QString Title(const QDate& today);

    // "思札题目" in the pupil's documents folder (home when the desktop names none).
    static QString exportFolder();
    // The job's document in the folder under a dated name that no earlier export uses.
    static QString exportFileName(const QDateTime& now, const QString& folder = exportFolder());
    static inline const QString NoWordProcessorMessage =
        QStringLiteral("您的机器上需要安装文字处理软件（例如 LibreOffice Writer 或 WPS）后才能输出！");

    // Runs the export of the job and frees it. Returns the file written and opened, or an empty
    // string when no program opens Word documents here (a warning is shown then).
    // Errors of the database or the file reach the caller; the progress window is hidden either way.
    static QString Export2Word(std::unique_ptr<TExportContent> job);
};
