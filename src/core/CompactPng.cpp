#include "core/CompactPng.h"

#include "core/AppError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QHash>
#include <QImageWriter>
#include <cstring>

namespace {
constexpr QRgb Black = 0xff000000;
constexpr QRgb White = 0xffffffff;
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

// What one pass over the pixels tells about a picture.
struct Census {
    bool opaque = true;
    bool grey = true;
    bool blackWhite = true;
    bool fewColours = true;   // at most 256 distinct colours
    QHash<QRgb, uchar> index; // palette index of each colour while fewColours holds

    // False once nothing smaller than the source format can come of it.
    bool count(QRgb p) {
        if (qAlpha(p) != 255) {
            opaque = false;
            return false;
        }
        if (grey && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)))
            grey = false;
        if (blackWhite && p != Black && p != White)
            blackWhite = false;
        if (fewColours && !index.contains(p)) {
            if (index.size() == 256) {
                fewColours = false;
                index.clear();
            } else {
                index.insert(p, uchar(index.size()));
            }
        }
        return grey || fewColours;
    }
};

Census takeCensus(const QImage& source, bool forceOpaque) {
    Census census;
    const QRgb alphaMask = forceOpaque ? Black : 0;
    QRgb last = (reinterpret_cast<const QRgb*>(source.constScanLine(0))[0] | alphaMask);
    if (!census.count(last))
        return census;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = line[x] | alphaMask;
            // Runs of one colour are the rule in pictures of text; only changes are looked at.
            if (p == last)
                continue;
            last = p;
            if (!census.count(p))
                return census;
        }
    }
    return census;
}

// The resolution, colour space and text of the source travel with the pixels.
void keepMetadata(const QImage& source, QImage& target) {
    target.setDotsPerMeterX(source.dotsPerMeterX());
    target.setDotsPerMeterY(source.dotsPerMeterY());
    if (source.colorSpace().isValid())
        target.setColorSpace(source.colorSpace());
    for (const QString& key : source.textKeys())
        target.setText(key, source.text(key));
}

QImage toMono(const QImage& source) {
    QImage mono(source.size(), QImage::Format_Mono);
    mono.setColorTable({Black, White});
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* bits = mono.scanLine(y);
        std::memset(bits, 0, size_t(mono.bytesPerLine()));
        for (int x = 0; x < source.width(); ++x)
            if (line[x] & 0x00ffffff)
                bits[x >> 3] |= uchar(0x80 >> (x & 7));
    }
    return mono;
}

QImage toGrey(const QImage& source) {
    QImage grey(source.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < source.width(); ++x)
            out[x] = uchar(qBlue(line[x]));
    }
    return grey;
}

QImage toIndexed(const QImage& source, const QHash<QRgb, uchar>& index) {
    QImage indexed(source.size(), QImage::Format_Indexed8);
    QList<QRgb> table(index.size());
    for (auto it = index.constBegin(); it != index.constEnd(); ++it)
        table[it.value()] = it.key();
    indexed.setColorTable(table);
    QRgb last = table.constFirst();
    uchar lastIndex = 0;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            const QRgb p = line[x] | Black;
            if (p != last) {
                last = p;
                lastIndex = index.value(p);
            }
            out[x] = lastIndex;
        }
    }
    return indexed;
}

// Formats with more than 8 bits in a channel would lose precision in any of the smaller forms.
bool isWide(const QImage& picture) {
    const QPixelFormat pf = picture.pixelFormat();
    return picture.format() == QImage::Format_Grayscale16 || pf.redSize() > 8 || pf.greenSize() > 8 ||
           pf.blueSize() > 8 || pf.alphaSize() > 8;
}
} // namespace

QImage CompactPng::smallestForm(const QImage& picture) {
    if (picture.isNull() || isWide(picture))
        return picture;
    const bool alpha = picture.hasAlphaChannel();
    const QImage source = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Census census = takeCensus(source, !alpha);
    if (!census.opaque)
        return source;
    QImage smaller;
    if (census.blackWhite)
        smaller = toMono(source);
    else if (census.grey)
        smaller = toGrey(source);
    else if (census.fewColours)
        smaller = toIndexed(source, census.index);
    else
        return alpha ? source.convertToFormat(QImage::Format_RGB32) : source;
    keepMetadata(source, smaller);
    return smaller;
}

int CompactPng::zlibLevelFor(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Grayscale8:
    case QImage::Format_Indexed8:
        // A quarter or less of the bytes of full colour: level 6 still encodes a bleached screen in
        // a third of the time level 1 took on its 32-bit form. Level 9 gains a few per cent at
        // several times the cost.
        return 6;
    default:
        // Full colour: levels above 1 gain 5-15 % on screen captures but cost time on every save.
        return 1;
    }
}

QByteArray CompactPng::encode(const QImage& picture) {
    const QImage smallest = smallestForm(picture);
    return write(smallest, zlibLevelFor(smallest.format()));
}

QByteArray CompactPng::write(const QImage& picture, int zlibLevel) {
    if (picture.isNull())
        throw AppError(QStringLiteral("图片为空，无法编码"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "PNG");
    // Qt's PNG scale runs from 0 to 100 and maps onto zlib's 0 to 9 (times 9 / 91): the smallest
    // value that lands on the level. A value of 1 would store the pixels uncompressed.
    writer.setCompression((qBound(0, zlibLevel, 9) * 91 + 8) / 9);
    if (!writer.write(picture))
        throw AppError(QStringLiteral("图片编码失败：%1").arg(writer.errorString()));
    return bytes;
}

int CompactPng::bitDepth(const QByteArray& png) {
    if (png.size() < 26 || !png.startsWith(PngSignature) || png.mid(12, 4) != "IHDR")
        return -1;
    return quint8(png[24]);
}

int CompactPng::colourType(const QByteArray& png) {
    if (bitDepth(png) < 0)
        return -1;
    return quint8(png[25]);
}

bool CompactPng::samePixels(const QImage& a, const QImage& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.size() == b.size() &&
           a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

QByteArray BitmapToStream(const QImage& bitmap, ImageFormat format) {
    static const char* const names[] = {"BMP", "PNG", "JPEG", "GIF", "TIFF", "PNG", "PNG"};
    if (bitmap.isNull())
        throw AppError(QStringLiteral("图片为空，无法编码"));
    if (qstrcmp(names[int(format)], "PNG") == 0)
        return CompactPng::encode(bitmap);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, names[int(format)]);
    if (!writer.write(bitmap))
        throw AppError(QStringLiteral("图片编码失败：%1").arg(writer.errorString()));
    return bytes;
}
