#include "data/StoredPicture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// The "pHYs" chunk of a PNG file in dots per metre, when it has one before its pixel data.
QSize pngDotsPerMeter(const QByteArray& png) {
    qsizetype at = kPngSignature.size();
    while (at + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND" || length > quint32(png.size() - at - 8))
            break;
        if (type == "pHYs" && length == 9 && quint8(png[at + 16]) == 1) // unit 1: the metre
            return {int(qFromBigEndian<quint32>(png.constData() + at + 8)),
                    int(qFromBigEndian<quint32>(png.constData() + at + 12))};
        at += 12 + qsizetype(length); // length, type, data, CRC
    }
    return {};
}
} // namespace

StoredPicture::StoredPicture(QByteArray encoded) : m_encoded(std::move(encoded)) {
    if (m_encoded.isEmpty())
        return;
    m_png = m_encoded.startsWith(kPngSignature);
    if (m_png)
        m_dotsPerMeter = pngDotsPerMeter(m_encoded);
    QBuffer buffer(&m_encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer); // the format is recognised from the data
    m_size = reader.size();
    // Formats whose header does not tell the size are decoded now.
    if (!m_size.isValid()) {
        m_image = reader.read();
        m_size = m_image->size();
    }
}

const QImage& StoredPicture::image() const {
    if (!m_image) {
        QImage decoded;
        if (!isNull())
            decoded.loadFromData(m_encoded);
        m_image = std::move(decoded);
    }
    return *m_image;
}
