#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

// A picture as the database keeps it: the encoded bytes, with the size read from the header and the
// pixels decoded only when first asked for. Documents that just place a picture can take the bytes
// as they are, which keeps a filled workspace small and its filling linear.
class StoredPicture {
public:
    StoredPicture() = default;
    explicit StoredPicture(QByteArray encoded);

    // True when there are no bytes or they hold no readable picture.
    bool isNull() const { return m_size.isEmpty(); }
    QSize size() const { return m_size; }
    const QByteArray& encoded() const { return m_encoded; }
    // Whether the bytes are a PNG file, and its resolution in dots per metre (0 where the file
    // does not say), both read from the chunks before the pixel data.
    bool isPng() const { return m_png; }
    QSize dotsPerMeter() const { return m_dotsPerMeter; }
    // The decoded picture (null when isNull()); decoded once and kept.
    const QImage& image() const;

private:
    QByteArray m_encoded;
    QSize m_size;
    bool m_png = false;
    QSize m_dotsPerMeter;
    mutable std::optional<QImage> m_image;
};
