#pragma once

#include <QByteArray>
#include <QImage>

// Pictures kept as PNG in the smallest colour type that holds their pixels exactly: two-colour
// black and white as 1 bit per pixel, grey as 8-bit grey, up to 256 colours as a palette, RGB
// otherwise, RGBA only where some pixel is not opaque. Decoding gives back the same pixels.
class CompactPng {
public:
    // The PNG colour types as the file header names them.
    enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

    // The picture converted, pixel for pixel, to the smallest image format that holds it
    // (Mono, Grayscale8, Indexed8, RGB32 or ARGB32); resolution and text keys are kept. One pass
    // over the pixels decides. Pictures of more than 8 bits per channel come back as they are.
    static QImage smallestForm(const QImage& picture);
    // The picture in its smallest form as PNG, at the zlib level that pays for that form.
    // Throws AppError when it cannot be encoded (an empty picture, for one).
    static QByteArray encode(const QImage& picture);
    // The picture as PNG exactly in its own format, at zlib level 0 to 9.
    static QByteArray write(const QImage& picture, int zlibLevel);

    // The zlib level encode() uses for an image of that format.
    static int zlibLevelFor(QImage::Format format);
    // Bit depth and colour type from a PNG file's header; -1 when the bytes are no PNG.
    static int bitDepth(const QByteArray& png);
    static int colourType(const QByteArray& png);
    // Whether two pictures show the same pixels, alpha included, whatever their formats.
    static bool samePixels(const QImage& a, const QImage& b);
};

// The image formats of BitmapToStream.
enum class ImageFormat { Bmp = 0, Png = 1, Jpeg = 2, Gif = 3, Tiff = 4, HdPhoto = 5, Other = 6 };
// Encodes the picture (PNG in its smallest exact form, see CompactPng); throws AppError when it cannot be
// encoded (an empty picture, for one).
QByteArray BitmapToStream(const QImage& bitmap, ImageFormat format = ImageFormat::Png);
