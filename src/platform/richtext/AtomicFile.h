#pragma once

#include <QByteArray>
#include <QString>

// Writes a whole file at once through a temporary file beside it that replaces the target only
// when everything was written; a failed write leaves neither a partial target nor the temporary.
class AtomicFile {
public:
    // The empty string on success, otherwise the reason (for the caller's own error message).
    static QString write(const QString& path, const QByteArray& data);
    // Reads at most maxBytes; the empty string on success, otherwise the reason.
    static QString read(const QString& path, qint64 maxBytes, QByteArray& data);
};
