#include "data/StoredPicture.h"

#include <QBuffer>
#include <QImageReader>

StoredPicture::StoredPicture(QByteArray encoded) : m_encoded(std::move(encoded)) {
    if (m_encoded.isEmpty())
        return;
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
