/*
 * Runs the Word export: checks that a program for Word documents is registered, builds the
 * document from the job's items under a progress window, saves it under a name from the current
 * time and opens it.
 */
#include "export/WordExport.h"

#include "core/WordDocument.h"
#include "ui/MessageBoxes.h"
#include "ui/ShellHelpers.h"
#include "ui/TfrmPublic_Progress.h"

QString WordExport::Export2Word(std::unique_ptr<TExportContent> job) {
    if (!IsProgIDRegistered(QStringLiteral("Word.Application"))) {
        ShowWarning(NoWordProcessorMessage);
        return {};
    }
    // The total is two fixed steps plus the item count, e.g. 10 items give 12; the two are taken
    // at once, the rest come from the build callback.
    ProgressSession progress(QStringLiteral("开始启动Word"), double(job->Items.size() + 2));
    progress.step(); // the application
    progress.step(); // the new document
    const DocxDocument doc = WordDocument::BuildDocument(job->Items, job->Options, QDate::currentDate(),
                                                         [&progress] { progress.step(); });
    // The job is freed as soon as the document is built, before the file is written.
    job.reset();
    const QString file = WordDocument::exportFileName(QDateTime::currentDateTime());
    doc.save(file);
    openWithWordProcessor(file);
    return file;
}
