#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// Encoded pictures that come from a notebook, an archive or a document are read only as the
// formats this program writes: PNG, and BMP or JPEG in older notebooks. Qt would otherwise pick
// any format it can from the content, SVG among them, whose <image> elements load local files.
class PictureBytes {
public:
    // "png", "bmp" or "jpeg" by the file's signature; nullptr for anything else.
    static const char* format(const QByteArray& bytes);
    // The picture (null when the bytes are not one of those formats or do not decode).
    static QImage decode(const QByteArray& bytes);
    // The size from the header, decoding only when the header does not tell it (invalid when the
    // bytes are not one of those formats).
    static QSize size(const QByteArray& bytes);
    // Resolutions below this many dots per metre (under half a dot per inch) are nonsense that
    // would make a picture endless or vanish; they are read as the standard 96 dots per inch.
    static constexpr int MinDotsPerMeter = 20;
    static constexpr int StandardDotsPerMeter = 3780;
    static int saneDotsPerMeter(int dotsPerMeter);
};
