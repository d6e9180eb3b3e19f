#include "core/DataBackup.h"

#include "core/ArchiveError.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DbError.h"
#include "core/TIniOptions.h"
#include "core/ZipFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace {
// The folder of a snapshot on its way into an archive: beside the notebook (where there is room for
// a copy of it), readable by its owner only, removed with everything in it when the work is done.
class SnapshotFolder {
public:
    explicit SnapshotFolder(const QString& appPath) : m_dir(appPath + QStringLiteral(".snapshot-XXXXXX")) {
        if (!m_dir.isValid())
            throw ArchiveError(QStringLiteral("无法创建临时文件夹：%1").arg(m_dir.errorString()));
    }
    QString file() const { return m_dir.filePath(Consts::DatabaseFile); }

private:
    QTemporaryDir m_dir;
};

QString cannotCopy(const QString& fileName, const QString& why) {
    return QStringLiteral("无法复制数据库 %1：%2").arg(fileName, why);
}
} // namespace

QString DataBackup::DefaultBackupName(const QDate& day) {
    return QStringLiteral("思笺V4备份_") + day.toString(QStringLiteral("yyyyMMdd"));
}

namespace {
const QString SafetyCopyPrefix = QStringLiteral("V4数据备份");
} // namespace

QString DataBackup::SafetyCopyName(const QString& appPath, const QDateTime& at) {
    return appPath + QStringLiteral("backup/") + SafetyCopyPrefix +
           at.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".zip");
}

void DataBackup::SnapshotDatabase(Connection& source, const QString& target) {
    try {
        source.ensureConnected();
    } catch (const DbError& error) {
        throw ArchiveError(cannotCopy(source.database(), QString::fromUtf8(error.what())));
    }
    Connection copy(QStringLiteral("snapshot"));
    {
        // An empty file is a new database to SQLite; keyed like the source, the pages copy as they are.
        QFile created(target);
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw ArchiveError(cannotCopy(target, created.errorString()));
        created.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    try {
        copy.connect(target, source.key());
    } catch (const DbError& error) {
        throw ArchiveError(cannotCopy(target, QString::fromUtf8(error.what())));
    }
    // The online backup reads the source under a shared lock: one consistent state of the notebook,
    // never a file caught halfway through a transaction.
    sqlite3_backup* backup = sqlite3_backup_init(copy.handle(), "main", source.handle(), "main");
    if (!backup)
        throw ArchiveError(cannotCopy(source.database(), QString::fromUtf8(sqlite3_errmsg(copy.handle()))));
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(50);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw ArchiveError(cannotCopy(source.database(), QString::fromUtf8(sqlite3_errstr(rc))));
    // What goes into an archive must open again: a damaged notebook is reported, not packed.
    QString verdict;
    try {
        verdict = copy.scalar(QStringLiteral("pragma quick_check")).toString();
    } catch (const DbError& error) {
        verdict = QString::fromUtf8(error.what());
    }
    if (verdict != QStringLiteral("ok"))
        throw ArchiveError(
            QStringLiteral("数据库已损坏，没有写入备份：%1\n%2").arg(source.database(), verdict));
}

bool DataBackup::BackupToZip(const QString& appPath, const QString& archiveName,
                             const TIniOptions& configuration) {
    const QString configFile = appPath + Consts::ConfigFile;
    const QByteArray config = configuration.toFileBytes(configFile);
    if (config.isEmpty())
        throw ArchiveError(QStringLiteral("无法读取文件：%1").arg(configFile));
    const QString database = appPath + Consts::DatabaseFile;
    Connection source(QStringLiteral("backup"));
    source.setDatabase(database);
    source.setKey(Consts::databaseKey());
    const SnapshotFolder folder(appPath);
    SnapshotDatabase(source, folder.file());
    ZipFileWriter zip(archiveName);
    zip.addFile(folder.file(), Consts::DatabaseFile);
    zip.addData(config, Consts::ConfigFile);
    zip.commit();
    return true;
}

bool DataBackup::BackupToZip(const QString& appPath, const QString& archiveName) {
    TIniOptions stored;
    stored.LoadFromFile(appPath + Consts::ConfigFile);
    return BackupToZip(appPath, archiveName, stored);
}

bool DataBackup::ZipOneFile(const QString& fileName, const QString& archiveName) {
    ZipFileWriter zip(archiveName);
    zip.addFile(fileName, QFileInfo(fileName).fileName());
    zip.commit();
    return true;
}

namespace {
// The name taken for the new copy: created empty here, so that no other copy can take it, and
// replaced by the archive. "-2", "-3"… after a name already there.
QString reserveName(const QString& wanted) {
    const QString stem = wanted.chopped(4); // without ".zip"
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? wanted : QStringLiteral("%1-%2.zip").arg(stem).arg(n);
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (!file.exists() || n >= 1000)
            throw ArchiveError(QStringLiteral("无法写入安全备份 %1：%2").arg(name, file.errorString()));
    }
}

// A safety copy's name and when it was made: "V4数据备份yyyyMMdd.zip" (one a day, as earlier
// versions named them), "V4数据备份yyyyMMdd-HHmmss.zip", either with "-N" after a name that was
// taken.
struct SafetyCopyFile {
    QString name;
    QDateTime made;
    int number = 1;
};

std::optional<SafetyCopyFile> safetyCopyFile(const QString& name) {
    static const QRegularExpression pattern(u'^' + SafetyCopyPrefix +
                                            QStringLiteral(R"((\d{8})(?:-(\d{6}))?(?:-(\d+))?\.zip$)"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
    const QTime time =
        m.captured(2).isEmpty() ? QTime(0, 0) : QTime::fromString(m.captured(2), QStringLiteral("HHmmss"));
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return SafetyCopyFile{name, QDateTime(day, time), m.captured(3).isEmpty() ? 1 : m.captured(3).toInt()};
}
} // namespace

QString DataBackup::MakeSafetyCopy(Connection& con, const QString& appPath, const QDateTime& now) {
    const SnapshotFolder folder(appPath);
    SnapshotDatabase(con, folder.file());
    const QString name = reserveName(SafetyCopyName(appPath, now));
    try {
        ZipOneFile(folder.file(), name);
    } catch (...) {
        QFile::remove(name); // the empty file that held the name
        throw;
    }
    PruneSafetyCopies(appPath, now);
    return name;
}

QStringList DataBackup::PruneSafetyCopies(const QString& appPath, const QDateTime& now) {
    const QDir dir(appPath + QStringLiteral("backup"));
    std::vector<SafetyCopyFile> copies;
    for (const QString& name : dir.entryList({SafetyCopyPrefix + QStringLiteral("*.zip")}, QDir::Files))
        if (const auto copy = safetyCopyFile(name))
            copies.push_back(*copy);
    // Newest first.
    std::sort(copies.begin(), copies.end(), [](const SafetyCopyFile& a, const SafetyCopyFile& b) {
        return a.made != b.made ? a.made > b.made : a.number > b.number;
    });
    const QDateTime firstKeptDay(now.toLocalTime().date().addDays(1 - KeptDays), QTime(0, 0));
    QStringList removed;
    for (size_t i = KeptCopies; i < copies.size(); ++i)
        if (copies[i].made < firstKeptDay && QFile::remove(dir.filePath(copies[i].name)))
            removed << copies[i].name;
    return removed;
}
