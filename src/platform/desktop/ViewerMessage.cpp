/*
 * Encodes and decodes the messages sent over the viewer socket. ForPath and StateQuery build the
 * payload, frame() prepends the 12-byte header, and text() reads a zero-terminated UTF-16LE string
 * back. ServerName derives the socket path from a hash of the viewer's class name and caption.
 */
#include "platform/desktop/ViewerMessage.h"

#include "platform/desktop/DisplaySession.h"
#include "platform/desktop/RuntimeFolder.h"

#include <QCryptographicHash>
#include <QtEndian>

const QString ViewerMessage::WindowClassName = QStringLiteral("TfrmImageViewer_Mindora_Main");
const QString ViewerMessage::WindowCaption = QStringLiteral("翠岚思笺看图工具");

ViewerMessage ViewerMessage::ForPath(const QString& path) {
    // The buffer starts zero-filled, so the last code unit stays zero: "ab" becomes the bytes 61
    // 00 62 00 00 00.
    QByteArray bytes(2 * path.size() + 2, '\0');
    for (qsizetype i = 0; i < path.size(); ++i)
        qToLittleEndian<quint16>(path.at(i).unicode(), bytes.data() + 2 * i);
    return ViewerMessage(0, bytes);
}

ViewerMessage ViewerMessage::StateQuery() {
    // The payload is just two zero bytes; only dwData differs from an empty path.
    ViewerMessage message = ForPath(QString());
    message.dwData = QueryStateTag;
    return message;
}

// For ForPath("ab") the header is dwData 0 in 8 bytes and cbData 6 in 4 bytes, giving 18 bytes in
// all.
QByteArray ViewerMessage::frame() const {
    QByteArray bytes(HeaderSize, '\0');
    qToLittleEndian<quint64>(dwData, bytes.data());
    qToLittleEndian<quint32>(quint32(data.size()), bytes.data() + 8);
    return bytes + data;
}

std::optional<QString> ViewerMessage::text() const {
    // Only whole code units are scanned, so an odd last byte is never read. The bytes 61 00 00 00
    // 62 00 give "a".
    const qsizetype units = data.size() / 2;
    for (qsizetype i = 0; i < units; ++i) {
        if (qFromLittleEndian<quint16>(data.constData() + 2 * i) == 0) {
            QString result(i, Qt::Uninitialized);
            for (qsizetype j = 0; j < i; ++j)
                result[j] = QChar(qFromLittleEndian<quint16>(data.constData() + 2 * j));
            return result;
        }
    }
    return std::nullopt;
}

QString ViewerMessage::ServerName() {
    // Socket names must be plain file names; the caption is not.
    const QByteArray identity = (WindowClassName + u'\n' + WindowCaption).toUtf8();
    // The first 16 hex digits of SHA-1; the path is empty when RuntimeFolder has no private
    // folder.
    const QByteArray hash = QCryptographicHash::hash(identity, QCryptographicHash::Sha1).toHex().left(16);
    // Private to this user (the runtime folder) and to this display session.
    return RuntimeFolder::filePath(
        DisplaySession::localName(QStringLiteral("lumiscope-") + QString::fromLatin1(hash)));
}
