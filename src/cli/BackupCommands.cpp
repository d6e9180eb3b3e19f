// quirectl backup DIR OUT.zip, quirectl merge DIR ARCHIVE.zip: the two data tiles without dialogs.
#include "cli/CliCommand.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataBackup.h"
#include "core/DataImport.h"
#include "core/TIniOptions.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

namespace {
QString programFolder(const QString& dir) {
    // Gives an absolute path ending in '/', so names such as Consts::DatabaseFile can be appended
    // directly.
    return QDir(dir).absolutePath() + u'/';
}

int backup(const QStringList& args, QTextStream& out, QTextStream& err) {
    // Exit codes: 2 for a wrong argument count, 1 when BackupToZip throws, 0 after printing the
    // archive path.
    if (args.size() != 2) {
        err << "usage: quirectl backup DIR OUT.zip\n";
        return 2;
    }
    try {
        DataBackup::BackupToZip(programFolder(args[0]), args[1]);
    } catch (const std::exception& e) {
        err << "quirectl backup: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    out << "备份完成！ " << args[1] << '\n';
    return 0;
}

int merge(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.size() != 2) {
        err << "usage: quirectl merge DIR ARCHIVE.zip\n";
        return 2;
    }
    const QString folder = programFolder(args[0]);
    // Checked before any connection is set up, so a missing database gets its own message and exit
    // code 1.
    if (!QFileInfo::exists(folder + Consts::DatabaseFile)) {
        err << "quirectl merge: no database at " << folder + Consts::DatabaseFile << '\n';
        return 1;
    }
    // The configuration as the program would have it; the merged lists are written back.
    const QString configFile = folder + Consts::ConfigFile;
    // A local TIniOptions loaded from DIR's configuration file is handed to DataImport. The file
    // is written back only when the import reports merged constant lists.
    TIniOptions options;
    options.LoadFromFile(configFile);
    Connection conMain(QStringLiteral("conMain"));
    Connection conImport(QStringLiteral("conImport"));
    conMain.setDatabase(folder + Consts::DatabaseFile);
    conMain.setKey(Consts::databaseKey());
    DataImport dataImport(conMain, conImport, options, folder);
    bool listsMerged = false;
    // The only sign of merged lists is this callback, so the flag starts false and is set only by
    // it.
    dataImport.onConstsMerged = [&listsMerged] { listsMerged = true; };
    // Each phase prints its hint and its step count. Single steps print nothing.
    dataImport.progress.phase = [&out](const QString& hint, int steps) {
        out << hint << ' ' << steps << '\n';
    }; // namespace
    DataImport::Result result = DataImport::Result::NotOpened;
    QString failure;
    try {
        result = dataImport.ImportData(args[1]);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Runs even when ImportData threw after merging the lists, so lists already merged still reach
    // the file. A failed save is only reported and does not change the exit code.
    if (listsMerged) {
        QString error;
        if (!options.SaveToFile(configFile, &error))
            err << "quirectl merge: the configuration could not be written: " << error << '\n';
    }
    if (!failure.isEmpty()) {
        err << "quirectl merge: " << failure << '\n';
        return 1;
    }
    // Exit codes: 0 for Merged, 1 for NotOpened or NotCompleted, 3 for NeedsCompletion.
    switch (result) {
    case DataImport::Result::Merged:
        out << DataImport::SuccessMessage << '\n';
        return 0;
    case DataImport::Result::NotOpened:
        err << "quirectl merge: " << DataImport::NotOpenedMessage << '\n';
        return 1;
    case DataImport::Result::NotCompleted:
        err << "quirectl merge: " << DataImport::NotCompletedMessage << '\n';
        return 1;
    case DataImport::Result::NeedsCompletion:
        err << "quirectl merge: " << DataImport::NeedsCompletionMessage << '\n';
        return 3;
    }
    // Reached only by a result outside the four handled cases.
    return 1;
}

// Built during static initialization, which appends the command to CliCommand::all().
const CliCommand::Registration backupRegistration(
    {QStringLiteral("backup"), QStringLiteral("DIR OUT.zip"),
     QStringLiteral("write DIR's database and configuration into a backup archive"), backup});
const CliCommand::Registration mergeRegistration(
    {QStringLiteral("merge"), QStringLiteral("DIR ARCHIVE.zip"),
     QStringLiteral("merge a backup archive into DIR's notebook (a safety copy goes to DIR/backup first)"),
     merge});
} // namespace
