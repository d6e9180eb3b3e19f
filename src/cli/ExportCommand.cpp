// quirectl export DIR --ids ID,ID,… --options 0,1,6 --docx OUT | --rtf OUT: the two export paths
// without windows, over the same document building.
#include "cli/CliCommand.h"
#include "core/AppPath.h"
#include "core/CommaText.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/TIniOptions.h"
#include "data/TdmMain.h"
#include "export/TfraRTFDoc.h"
#include "export/WordExport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <exception>
#include <memory>

namespace {
const char* const kUsage =
    "usage: quirectl export DIR --ids ID,ID,... --options 0,1,6 (--docx OUT | --rtf OUT)\n";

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
    if (args.size() != 7) {
        err << kUsage;
        return 2;
    }
    QStringList ids;
    TExportOptions options;
    QString docx, rtf;
    bool haveIds = false, haveOptions = false;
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
    if (!haveIds || !haveOptions || (docx.isEmpty() && rtf.isEmpty())) {
        err << kUsage;
        return 2;
    }
    if (ids.isEmpty()) {
        err << "quirectl export: 没有选择任何内容，无法输出！\n";
        return 1;
    }
    const QString folder = QDir(args[0]).absolutePath() + u'/';
    const QString dbFile = folder + Consts::DatabaseFile;
    {
        // Checked first: the data module shows its failures in message boxes, which a command
        // line cannot answer.
        Connection probe(QStringLiteral("exportProbe"));
        if (!QFileInfo::exists(dbFile) || !OpenDatabase(probe, dbFile)) {
            err << "quirectl export: cannot open " << dbFile
                << " (missing, wrong key, locked, or not a quiredesk database)\n";
            return 1;
        }
        TIniOptions config;
        config.LoadFromFile(folder + Consts::ConfigFile);
        SetAppPath(folder);
        if (!QFileInfo(ProgramFile(Consts::CustomDir + config.SystemSkin)).isReadable()) {
            err << "quirectl export: " << folder << " is not a program folder (no skin file "
                << Consts::CustomDir + config.SystemSkin << ")\n";
            return 1;
        }
    }
    try {
        TdmMain dm(folder);
        dm.setSaveOnDestroy(false); // a command never changes the configuration
        if (!docx.isEmpty()) {
            WordExport::BuildDocument(ids, options, QDate::currentDate()).save(docx);
            out << docx << '\n';
        } else {
            TfraRTFDoc doc;
            doc.InitLayout();
            TfraRTFDoc::FillEditor(doc.CurRVEdit(), ids, options);
            doc.WriteRTF(rtf);
            out << rtf << '\n';
        }
    } catch (const std::exception& e) {
        err << "quirectl export: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}

const CliCommand::Registration registration(
    {QStringLiteral("export"), QStringLiteral("DIR --ids ID,ID,... --options 0,1,6 (--docx OUT | --rtf OUT)"),
     QStringLiteral("write questions as a Word document or as the workspace's RTF document"), exportCommand});
} // namespace
