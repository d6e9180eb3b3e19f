/*
 * Keeps drawn tile pictures on disk so a later start can load them instead of drawing them again.
 * picture() derives a file name from a stamp and the key, returns the stored image if the file
 * reads back intact, and otherwise calls the draw function and stores its result. The stamp
 * defaults to the executable's modification time, so a rebuilt program looks for new file names
 * and leaves old files unread.
 */
#include "shell/TileArtCache.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>

// The stamp falls back to the executable's modification time in milliseconds only when a
// QCoreApplication exists; otherwise it stays empty.
TileArtCache::TileArtCache(QString folder, QString stamp)
    : m_folder(std::move(folder)), m_stamp(std::move(stamp)) {
    if (m_folder.isEmpty())
        m_folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/tiles");
    if (m_stamp.isEmpty() && QCoreApplication::instance())
        m_stamp = QString::number(
            QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toMSecsSinceEpoch());
}

namespace {
// A kept picture is its pixels as they are in memory behind a short header: reading it back is a
// copy, where decoding a compressed file (and finding the image plugins) would cost about as much
// as drawing it again.
constexpr quint32 kMagic = 0x51544131; // "QTA1"
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

struct Header {
    quint32 magic, width, height, bytesPerLine;
};

QImage readKept(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    Header h{};
    // Every check must pass: the magic, and each dimension between 1 and 16384.
    if (in.read(reinterpret_cast<char*>(&h), sizeof h) != qint64(sizeof h) || h.magic != kMagic ||
        h.width == 0 || h.height == 0 || h.width > 16384 || h.height > 16384)
        return {};
    QImage picture(int(h.width), int(h.height), kFormat);
    // The stride of a fresh image must match the stored one, and the file size must be exactly the
    // header plus the pixel bytes. Any file with a different layout or length is rejected rather
    // than read partly.
    if (picture.isNull() || quint32(picture.bytesPerLine()) != h.bytesPerLine ||
        in.size() != qint64(sizeof h) + picture.sizeInBytes())
        return {};
    if (in.read(reinterpret_cast<char*>(picture.bits()), picture.sizeInBytes()) != picture.sizeInBytes())
        return {};
    return picture;
}

void writeKept(const QString& file, const QImage& drawn) {
    const QImage picture = drawn.convertToFormat(kFormat);
    const Header h{kMagic, quint32(picture.width()), quint32(picture.height()),
                   quint32(picture.bytesPerLine())};
    // QSaveFile replaces the target only on commit(), so a failed write leaves any earlier file as
    // it was and adds no partial one.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly) &&
        out.write(reinterpret_cast<const char*>(&h), sizeof h) == qint64(sizeof h) &&
        out.write(reinterpret_cast<const char*>(picture.constBits()), picture.sizeInBytes()) ==
            picture.sizeInBytes())
        out.commit();
}
} // namespace

QString TileArtCache::fileFor(const QString& key) const {
    // The file name is the SHA-1 of the stamp, a newline and the key, as 40 hex digits plus
    // ".pixels". A new stamp therefore gives a different file for the same key.
    const QByteArray name = (m_stamp + u'\n' + key).toUtf8();
    return m_folder + u'/' +
           QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex()) +
           QStringLiteral(".pixels");
}

QPixmap TileArtCache::picture(const QString& key, const std::function<QPixmap()>& draw) const {
    const QString file = m_folder.isEmpty() ? QString() : fileFor(key);
    if (!file.isEmpty()) {
        const QImage kept = readKept(file);
        if (!kept.isNull())
            return QPixmap::fromImage(kept);
    }
    // A null drawing is not stored, so the next call draws again.
    const QPixmap drawn = draw();
    // A cache that cannot be written costs only the drawing at the next start.
    if (!file.isEmpty() && !drawn.isNull() && QDir().mkpath(m_folder))
        writeKept(file, drawn.toImage());
    return drawn;
}
