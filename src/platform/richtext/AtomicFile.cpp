/*
 * Wraps QSaveFile and QFile so callers get an error reason string instead of a status, empty on
 * success.
 */
#include "platform/richtext/AtomicFile.h"

#include <QFile>
#include <QObject>
#include <QSaveFile>

QString AtomicFile::write(const QString& path, const QByteArray& data) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        // Discards the temporary so that no partial file is committed.
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

QString AtomicFile::read(const QString& path, qint64 maxBytes, QByteArray& data) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.size() > maxBytes)
        return QObject::tr("文件过大（超过 %1 MB）").arg(maxBytes / (1024 * 1024));
    // One byte past the limit is requested, so a file that grew after the size check is still
    // caught.
    data = file.read(maxBytes + 1);
    if (data.size() > maxBytes)
        return QObject::tr("文件过大（超过 %1 MB）").arg(maxBytes / (1024 * 1024));
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    return {};
}
