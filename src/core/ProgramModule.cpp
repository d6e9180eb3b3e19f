/*
 * Finds an entry point in a shared module and caches its address by file and entry name, under one
 * lock. The file named by the environment variable is tried first, then the program's folder, then
 * ../lib/quiredesk beside it. The first file that opens and has the entry wins. The last failure's
 * reason goes into the Missing error.
 */
#include "core/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <dlfcn.h>

void* ProgramModule::entryPoint(const char* fileName, const char* variable, const char* entryName) {
    static QMutex lock;
    static QHash<QByteArray, void*> found; // file name + entry name → address
    const QMutexLocker locker(&lock);
    const QByteArray key = QByteArray(fileName) + '/' + entryName;
    if (void* entry = found.value(key))
        return entry;

    const QDir program(QCoreApplication::applicationDirPath());
    const QString name = QString::fromLatin1(fileName);
    QStringList candidates;
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty())
        candidates << configured;
    candidates << program.filePath(name)
               << QDir::cleanPath(program.filePath(QStringLiteral("../lib/quiredesk/") + name));
    QString why;
    for (const QString& file : candidates) {
        if (!QFileInfo::exists(file))
            continue;
        // RTLD_NOW resolves every symbol at load, so a module missing a dependency fails here
        // rather than at a later call.
        void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            why = QString::fromLocal8Bit(dlerror());
            continue;
        }
        if (void* entry = dlsym(handle, entryName)) {
            found.insert(key, entry);
            return entry;
        }
        why = file + QStringLiteral(" has no entry point");
        dlclose(handle);
    }
    throw Missing(why.isEmpty()
                      ? std::string("the module ") + fileName + " is not installed"
                      : std::string("the module ") + fileName + " cannot be opened: " + why.toStdString());
}
