#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class Connection;
class TIniOptions;

// Writing backups: the archive of the backup tile and the daily safety copy made before a merge.
// Runs without a display; file dialogs and messages stay with the callers.
class DataBackup {
public:
    // "思笺V4备份_yyyyMMdd", the name offered by the save dialog (without extension).
    static QString DefaultBackupName(const QDate& day);
    // appPath + "backup/V4数据备份yyyyMMdd-HHmmss.zip" of the local time given.
    static QString SafetyCopyName(const QString& appPath, const QDateTime& at);
    // Which safety copies stay: the newest KeptCopies, and every one of the last KeptDays days
    // (counted back from the day of `now`). Older ones are removed after each new copy; files of
    // other names in "backup/" are never touched.
    static constexpr int KeptCopies = 10;
    static constexpr int KeptDays = 30;

    // A consistent copy of the connection's database (connected first, which rolls back what a
    // killed program left half-done) into the new file target, keyed alike and checked before it is
    // used. Throws ArchiveError when the database cannot be read or the copy fails its check.
    static void SnapshotDatabase(Connection& source, const QString& target);

    // A snapshot of the program folder's database and the configuration, deflated under their own names,
    // into the archive (replacing it). The configuration is the one given, as it would be written
    // to the folder's file now: a new install has no file until its first exit, and the archive
    // must hold the settings in use. Throws ArchiveError when the database cannot be read or the
    // archive cannot be written; the previous archive of that name then stays as it was.
    static bool BackupToZip(const QString& appPath, const QString& archiveName,
                            const TIniOptions& configuration);
    // The same with the folder's stored configuration (its defaults where there is no file yet).
    static bool BackupToZip(const QString& appPath, const QString& archiveName);
    // A new archive holding only the file, under its own name. Throws ArchiveError.
    static bool ZipOneFile(const QString& fileName, const QString& archiveName);
    // A safety copy of the notebook open on con, taken before an operation that rewrites it (a
    // merge, a compaction); returns its name. It never replaces a file: a name already taken gets
    // "-2", "-3"… Then the copies beyond the rule above are removed. Throws ArchiveError (a missing
    // "backup/" folder, a damaged notebook) and leaves every earlier copy then.
    static QString MakeSafetyCopy(Connection& con, const QString& appPath, const QDateTime& now);
    // Removes the safety copies in appPath's "backup/" that the rule lets go; returns their names.
    static QStringList PruneSafetyCopies(const QString& appPath, const QDateTime& now);
};
