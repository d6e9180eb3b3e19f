#include "core/StoredPicture.h"

#include "platform/imaging/PictureBytes.h"

#include <QtEndian>
#include <climits>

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
        if (type == "pHYs" && length == 9 && quint8(png[at + 16]) == 1) { // unit 1: the metre
            const quint32 x = qFromBigEndian<quint32>(png.constData() + at + 8);
            const quint32 y = qFromBigEndian<quint32>(png.constData() + at + 12);
            // A resolution that cannot be meant says nothing.
            const auto sane = [](quint32 v) { return v >= PictureBytes::MinDotsPerMeter && v <= INT_MAX; };
            return sane(x) && sane(y) ? QSize(int(x), int(y)) : QSize();
        }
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
    m_size = PictureBytes::size(m_encoded);
}

const QImage& StoredPicture::image() const {
    if (!m_image) {
        m_image = isNull() ? QImage() : PictureBytes::decode(m_encoded);
    }
    return *m_image;
}
