/*
 * Opens files through the desktop. Documents go to their default application, and Word documents
 * and HTML have fallbacks when no default is configured, which is decided by asking xdg-mime. A
 * process-wide map of named checks, filled through RegisterProgIDCheck, lets other modules or
 * tests answer IsProgIDRegistered and steer openWithWordProcessor.
 */
#include "ui/ShellHelpers.h"

#include "core/CompactPng.h"
#include "ui/ErrorDisplay.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

void OpenWithShell(const QString& file) {
    const QFileInfo info(file);
    // An executable file with no suffix is taken for a program and started in its own folder;
    // anything else goes to the desktop's URL handler.
    if (info.isFile() && info.isExecutable() && info.suffix().isEmpty()) {
        QProcess::startDetached(info.absoluteFilePath(), {}, info.absolutePath());
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

namespace {
QMap<QString, std::function<bool()>>& checks() {
    // Created on first use. Keys are stored lowercased so that lookups ignore case.
    static QMap<QString, std::function<bool()>> map;
    return map;
}

// A default application for the MIME type, as the desktop would pick it.
bool hasDefaultApplication(const QString& mimeType) {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!p.waitForFinished(5000))
        return false;
    // False when xdg-mime is missing, runs past five seconds, fails, or prints no application
    // name.
    return p.exitCode() == 0 && !p.readAllStandardOutput().trimmed().isEmpty();
}

const QString kDocxType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
const QString kWordProgId = QStringLiteral("word.application");
} // namespace

QString wordProcessorProgram() {
    // The first of these found on the PATH wins.
    for (const char* name : {"lowriter", "libreoffice", "soffice", "wps"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!program.isEmpty())
            return program;
    }
    return {};
}

void openWithWordProcessor(const QString& file) {
    // A registered word.application check sends the file to the shell just by being present; the
    // check itself is not called here. If no word processor is found either, the call opens
    // nothing.
    if (checks().contains(kWordProgId) || hasDefaultApplication(kDocxType)) {
        OpenWithShell(file);
        return;
    }
    const QString program = wordProcessorProgram();
    if (!program.isEmpty())
        QProcess::startDetached(program, {QFileInfo(file).absoluteFilePath()});
}

bool openWithBrowser(const QString& file) {
    return hasDefaultApplication(QStringLiteral("text/html")) &&
           QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
}

void RegisterProgIDCheck(const QString& progId, std::function<bool()> check) {
    checks().insert(progId.toLower(), std::move(check));
}

QString PictureFolderOr(const QString& configured) {
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return configured;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

bool IsProgIDRegistered(const QString& progId) {
    if (progId.trimmed().isEmpty())
        return false;
    try {
        const auto it = checks().constFind(progId.toLower());
        if (it != checks().constEnd())
            return it.value() && it.value()();
        if (progId.compare(kWordProgId, Qt::CaseInsensitive) == 0)
            return hasDefaultApplication(kDocxType) || !wordProcessorProgram().isEmpty();
    } catch (...) {
    }
    return false;
}
