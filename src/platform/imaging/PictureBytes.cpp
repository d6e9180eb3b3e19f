/*
 * Recognises PNG, JPEG or BMP bytes by their leading signature, then decodes or measures them
 * through a QImageReader held to that one format. Bytes without a matching signature give a null
 * image or an invalid size before any reader is made.
 */
#include "platform/imaging/PictureBytes.h"

#include <QBuffer>
#include <QImageReader>

namespace {
// A reader that uses exactly the given format and never tries another one on the content.
template <typename Use> auto withReader(const QByteArray& bytes, const char* format, Use use) {
    // QBuffer needs a byte array that outlives the reader, so use runs inside this scope while
    // data, buffer and reader are all still alive.
    QByteArray data = bytes; // shared, not copied
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return use(reader);
}
} // namespace

const char* PictureBytes::format(const QByteArray& bytes) {
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return "png";
    if (bytes.startsWith(QByteArrayLiteral("\xff\xd8\xff")))
        return "jpeg";
    if (bytes.startsWith(QByteArrayLiteral("BM")))
        return "bmp";
    return nullptr;
}

QImage PictureBytes::decode(const QByteArray& bytes) {
    const char* kind = format(bytes);
    if (!kind)
        return {};
    return withReader(bytes, kind, [](QImageReader& reader) { return reader.read(); });
}

QSize PictureBytes::size(const QByteArray& bytes) {
    const char* kind = format(bytes);
    if (!kind)
        return {};
    return withReader(bytes, kind, [](QImageReader& reader) {
        const QSize header = reader.size();
        // Some headers leave the size unknown; only then is the whole picture decoded to learn it.
        return header.isValid() ? header : reader.read().size();
    });
}

int PictureBytes::saneDotsPerMeter(int dotsPerMeter) {
    // Example: 10 dots per metre becomes 3780; 20 and above pass unchanged, however large.
    return dotsPerMeter < MinDotsPerMeter ? StandardDotsPerMeter : dotsPerMeter;
}
