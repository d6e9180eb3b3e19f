/*
 * Keeps the program folder in a function-local static, with forward slashes and one trailing "/";
 * an empty folder stays empty.
 */
#include "data/AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& appPathStorage() {
    static QString path;
    return path;
}
} // namespace

QString AppPath() {
    QString& path = appPathStorage();
    // Filled lazily once a QCoreApplication exists; before that an empty string is returned.
    if (path.isEmpty() && QCoreApplication::instance())
        SetAppPath(QCoreApplication::applicationDirPath());
    return path;
}

void SetAppPath(const QString& folder) {
    QString path = QDir::fromNativeSeparators(folder);
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    appPathStorage() = path;
}
