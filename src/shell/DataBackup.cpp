/*
 * Names and writes the backup archives. A full backup zips the database file and the configuration
 * under their Consts names. The day's safety copy zips only the database into the "backup/" folder
 * under appPath. appPath is joined without a separator, so it must already end with one.
 */
#include "shell/DataBackup.h"

#include "data/Consts.h"
#include "data/TIniOptions.h"
#include "shell/ArchiveError.h"
#include "shell/ZipFileWriter.h"

#include <QFileInfo>

QString DataBackup::DefaultBackupName(const QDate& day) {
    return QStringLiteral("思笺V4备份_") + day.toString(QStringLiteral("yyyyMMdd"));
}

QString DataBackup::SafetyCopyName(const QString& appPath, const QDate& day) {
    return appPath + QStringLiteral("backup/V4数据备份") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".zip");
}

bool DataBackup::BackupToZip(const QString& appPath, const QString& archiveName,
                             const TIniOptions& configuration) {
    const QString configFile = appPath + Consts::ConfigFile;
    const QByteArray config = configuration.toFileBytes(configFile);
    // Empty configuration bytes stop the backup with ArchiveError before any archive is created.
    if (config.isEmpty())
        throw ArchiveError(QStringLiteral("无法读取文件：%1").arg(configFile));
    ZipFileWriter zip(archiveName);
    zip.addFile(appPath + Consts::DatabaseFile, Consts::DatabaseFile);
    zip.addData(config, Consts::ConfigFile);
    zip.commit();
    // Failures end in exceptions, so the function returns true whenever it returns.
    return true;
}

bool DataBackup::BackupToZip(const QString& appPath, const QString& archiveName) {
    // This overload backs up the configuration as stored in the file, not the running options.
    TIniOptions stored;
    stored.LoadFromFile(appPath + Consts::ConfigFile);
    return BackupToZip(appPath, archiveName, stored);
}

bool DataBackup::ZipOneFile(const QString& fileName, const QString& archiveName) {
    ZipFileWriter zip(archiveName);
    // The file is stored under its bare name, without its folders.
    zip.addFile(fileName, QFileInfo(fileName).fileName());
    zip.commit();
    return true;
}

QString DataBackup::MakeSafetyCopy(const QString& appPath, const QDate& day) {
    const QString name = SafetyCopyName(appPath, day);
    ZipOneFile(appPath + Consts::DatabaseFile, name);
    return name;
}
