#include "shell/DataBackup.h"

#include "data/Consts.h"
#include "shell/ZipFileWriter.h"

#include <QFileInfo>

QString DataBackup::DefaultBackupName(const QDate& day) {
    return QStringLiteral("思笺V4备份_") + day.toString(QStringLiteral("yyyyMMdd"));
}

QString DataBackup::SafetyCopyName(const QString& appPath, const QDate& day) {
    return appPath + QStringLiteral("backup/V4数据备份") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".zip");
}

bool DataBackup::BackupToZip(const QString& appPath, const QString& archiveName) {
    ZipFileWriter zip(archiveName);
    zip.addFile(appPath + Consts::DatabaseFile, Consts::DatabaseFile);
    zip.addFile(appPath + Consts::ConfigFile, Consts::ConfigFile);
    zip.commit();
    return true;
}

bool DataBackup::ZipOneFile(const QString& fileName, const QString& archiveName) {
    ZipFileWriter zip(archiveName);
    zip.addFile(fileName, QFileInfo(fileName).fileName());
    zip.commit();
    return true;
}

QString DataBackup::MakeSafetyCopy(const QString& appPath, const QDate& day) {
    const QString name = SafetyCopyName(appPath, day);
    ZipOneFile(appPath + Consts::DatabaseFile, name);
    return name;
}
