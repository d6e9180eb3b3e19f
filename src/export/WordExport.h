#pragma once

#include "core/ExportTypes.h"

#include <QString>
#include <memory>

// The export "输出到Word" as the pupil runs it: the document (WordDocument) is written into the
// pupil's documents folder, with the progress window, and opened with the word processor.
class WordExport {
public:
    static inline const QString NoWordProcessorMessage =
        QStringLiteral("您的机器上需要安装文字处理软件（例如 LibreOffice Writer 或 WPS）后才能输出！");

    // Runs the export of the job and frees it. Returns the file written and opened, or an empty
    // string when no program opens Word documents here (a warning is shown then).
    // Errors of the database or the file reach the caller; the progress window is hidden either way.
    static QString Export2Word(std::unique_ptr<TExportContent> job);
};
