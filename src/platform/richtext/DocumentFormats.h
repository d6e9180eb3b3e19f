#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextImageFormat;

// What the document writers need to know of a QTextDocument beyond its formats: the effective
// font of a run, the pictures kept as resources, and their shown size.
class DocumentFormats {
public:
    // The first family the format names, otherwise the document's default family.
    static QString fontFamily(const QTextCharFormat& format, const QTextDocument& document);
    // The format's size in points, otherwise the document's default size.
    static double fontPointSize(const QTextCharFormat& format, const QTextDocument& document);
    // A family whose glyphs are Chinese (written with the GB2312 charset in RTF).
    static bool isCjkFontName(const QString& family);
    // The picture behind an image format (resource of any image kind); null when missing.
    static QImage image(const QTextDocument& document, const QString& name);
    // The same picture as PNG bytes with its size in pixels, for the writers: a resource kept as
    // PNG bytes is taken as it is, any other picture is encoded. Empty when missing.
    struct Png {
        QByteArray bytes;
        QSize pixels;
    };
    static Png png(const QTextDocument& document, const QString& name);
    // The size the picture is shown at, in pixels: the format's width/height where set (one of
    // them alone keeps the aspect ratio), otherwise the picture's own size.
    static QSizeF displaySize(const QTextImageFormat& format, QSize natural);
    static QSizeF displaySize(const QTextImageFormat& format, const QImage& image) {
        return displaySize(format, image.size());
    }
    // The marker a list item shows ("•", "1.", "a." ...); empty outside lists. Writers without
    // list support put it in front of the item's text.
    static QString listMarker(const QTextBlock& block);
};
