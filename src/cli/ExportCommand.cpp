// quirectl export DIR --ids ID,ID,… --options 0,1,6 --docx OUT | --rtf OUT: the two export paths
// without windows, over the same document building.
#include "cli/CliCommand.h"
#include "core/CommaText.h"
#include "core/Connection.h"
#include "core/ExportDocument.h"
#include "core/WordDocument.h"

#include <QDate>

namespace {
const char* const kUsage =
    "usage: quirectl export DIR --ids ID,ID,... --options 0,1,6 (--docx OUT | --rtf OUT)\n";

// Splits on commas and drops empty parts, so "0, 1,,6" gives 0, 1 and 6. Each number must lie in 0
// … ExportOptionCount-1, and the first bad item returns false. Empty text returns true and adds
// nothing.
bool parseOptions(const QString& text, TExportOptions& options) {
    for (const QString& item : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = item.trimmed().toInt(&ok);
        if (!ok || n < 0 || n >= ExportOptionCount)
            return false;
        options.include(TExportAllOptions(n));
    }
    return true;
}

int exportCommand(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Exactly seven arguments: DIR followed by three key/value pairs.
    if (args.size() != 7) {
        err << kUsage;
        return 2;
    }
    QStringList ids;
    TExportOptions options;
    QString docx, rtf;
    bool haveIds = false, haveOptions = false;
    // Starts after DIR and takes the arguments in pairs. A repeated --ids or --options is allowed
    // and the last one wins. A second --docx or --rtf, in either order, fails the empty checks and
    // ends as a usage error, so only one output kind is ever set.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--ids")) {
            ids = CommaText::split(value, CommaText::Mode::Strict);
            haveIds = true;
        } else if (key == QLatin1String("--options")) {
            if (!parseOptions(value, options)) {
                err << "quirectl export: options are block numbers from 0 to 11, separated by commas\n";
                return 2;
            }
            haveOptions = true;
        } else if (key == QLatin1String("--docx") && docx.isEmpty() && rtf.isEmpty()) {
            docx = value;
        } else if (key == QLatin1String("--rtf") && docx.isEmpty() && rtf.isEmpty()) {
            rtf = value;
        } else {
            err << kUsage;
            return 2;
        }
    }
    // With seven arguments, a missing kind means another pair was given twice, for example --ids
    // twice and no --options.
    if (!haveIds || !haveOptions || (docx.isEmpty() && rtf.isEmpty())) {
        err << kUsage;
        return 2;
    }
    // The IDs text can split to an empty list. This is reported with exit code 1 before the
    // database is opened.
    if (ids.isEmpty()) {
        err << "quirectl export: 没有选择任何内容，无法输出！\n";
        return 1;
    }
    Connection con(QStringLiteral("export"));
    if (!OpenNotebookOrSay(con, QStringLiteral("export"), args[0], err))
        return 1;
    // Errors of the database or the files end the command with their message (RunQuireCtl).
    if (!docx.isEmpty()) {
        // The Word path builds and saves in one call with today's date. The RTF path below fills
        // an ExportDocument and writes it.
        WordDocument::BuildDocument(ids, options, QDate::currentDate(), {}, &con).save(docx);
        out << docx << '\n';
    } else {
        ExportDocument doc;
        doc.fill(ids, options, &con);
        doc.writeRtf(rtf);
        out << rtf << '\n';
    }
    return 0;
}

const CliCommand::Registration registration(
    {QStringLiteral("export"), QStringLiteral("DIR --ids ID,ID,... --options 0,1,6 (--docx OUT | --rtf OUT)"),
     QStringLiteral("write questions as a Word document or as the workspace's RTF document"), exportCommand});
} // namespace
