#include "core/AppPath.h"

#include "core/Consts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
QString withSlash(const QString& folder) {
    QString path = QDir::fromNativeSeparators(folder);
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path;
}

struct Paths {
    QString data, shared;
};

Paths& storage() {
    static Paths paths;
    return paths;
}

// The running executable's folders, once there is an application object to ask.
ProgramFolders ownFolders() {
    if (!QCoreApplication::instance())
        return {};
    return LocateProgramFolders(QCoreApplication::applicationDirPath());
}
} // namespace

ProgramFolders LocateProgramFolders(const QString& executableFolder) {
    const QString own = withSlash(executableFolder);
    const QDir exe(own);
    // A self-built install: the executable's folder holds the notebook or the shipped folders.
    if (exe.exists(Consts::DatabaseFile) || exe.exists(Consts::CustomDir))
        return {own, own, false};
    const QString shared = withSlash(QDir::cleanPath(own + QStringLiteral("../share/quiredesk")));
    if (!QDir(shared).exists(Consts::CustomDir))
        return {own, own, false}; // neither: opening the missing notebook fails as it always did
    const QString data = withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                   QStringLiteral("/quiredesk"));
    return {data, shared, true};
}

QString PrepareDataFolder(const ProgramFolders& folders) {
    if (!folders.installed)
        return {};
    QDir data(folders.data);
    for (const QString& sub : {Consts::CustomDir, QStringLiteral("backup/"), QStringLiteral("Import/")})
        if (!data.mkpath(sub))
            return QStringLiteral("无法创建文件夹 %1").arg(folders.data + sub);
    const QString notebook = folders.data + Consts::DatabaseFile;
    if (QFile::exists(notebook))
        return {};
    QFile ready(folders.shared + Consts::DatabaseFile);
    if (!ready.copy(notebook))
        return QStringLiteral("无法复制数据库到 %1：%2").arg(notebook, ready.errorString());
    // The shipped file is read-only; the pupil's copy is theirs to write.
    QFile::setPermissions(notebook, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

QString AppPath() {
    if (storage().data.isEmpty())
        storage().data = ownFolders().data;
    return storage().data;
}

void SetAppPath(const QString& folder) {
    storage().data = withSlash(folder);
}

QString SharedPath() {
    // A data folder named on the command line (quirectl) still finds the installed program files.
    if (storage().shared.isEmpty())
        storage().shared = ownFolders().shared;
    return storage().shared.isEmpty() ? AppPath() : storage().shared;
}

void SetSharedPath(const QString& folder) {
    storage().shared = withSlash(folder);
}

QString ProgramFile(const QString& relative) {
    const QString own = AppPath() + relative;
    return QFile::exists(own) ? own : SharedPath() + relative;
}
