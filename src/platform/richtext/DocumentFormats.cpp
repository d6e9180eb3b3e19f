/*
 * Answers questions the document writers ask of a QTextDocument. Each font helper falls back from
 * the format's own value to the document's default. The picture helpers look a name up among the
 * document's image resources, which may hold a QImage, a QPixmap or encoded bytes.
 */
#include "platform/richtext/DocumentFormats.h"

#include "platform/imaging/PictureBytes.h"

#include <QBuffer>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

QString DocumentFormats::fontFamily(const QTextCharFormat& format, const QTextDocument& document) {
    const QStringList families = format.fontFamilies().toStringList();
    // An empty first family counts as unset.
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    const QStringList defaults = document.defaultFont().families();
    return defaults.isEmpty() ? document.defaultFont().family() : defaults.first();
}

double DocumentFormats::fontPointSize(const QTextCharFormat& format, const QTextDocument& document) {
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        return format.fontPointSize();
    const double size = document.defaultFont().pointSizeF();
    // Falls back to 12 points when the default font has no point size, for example when it is
    // given in pixels.
    return size > 0 ? size : 12.0;
}

bool DocumentFormats::isCjkFontName(const QString& family) {
    // Any character at or above U+2E80 marks a CJK name, as with a family written in Chinese
    // characters.
    for (const QChar c : family)
        if (c.unicode() >= 0x2E80)
            return true;
    static const char* const known[] = {"simsun",   "simhei",          "nsimsun", "kaiti",
                                        "fangsong", "microsoft yahei", "cjk",     "songti",
                                        "heiti",    "wenquanyi",       "ar pl"};
    // Otherwise a case-insensitive substring match: "Microsoft YaHei UI" matches "microsoft
    // yahei".
    const QString lower = family.toLower();
    for (const char* name : known)
        if (lower.contains(QLatin1String(name)))
            return true;
    return false;
}

QImage DocumentFormats::image(const QTextDocument& document, const QString& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    switch (resource.typeId()) {
    case QMetaType::QImage:
        return resource.value<QImage>();
    case QMetaType::QPixmap:
        return resource.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return PictureBytes::decode(resource.toByteArray());
    default:
        return {};
    }
}

DocumentFormats::Png DocumentFormats::png(const QTextDocument& document, const QString& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = resource.toByteArray();
        // Bytes already in PNG with a readable size are returned unchanged, with no decode and
        // re-encode.
        if (qstrcmp(PictureBytes::format(bytes), "png") == 0) {
            const QSize pixels = PictureBytes::size(bytes);
            if (!pixels.isEmpty())
                return {bytes, pixels};
        }
    }
    const QImage picture = image(document, name);
    if (picture.isNull())
        return {};
    // Any other picture is encoded into png.bytes through a buffer.
    Png png{{}, picture.size()};
    QBuffer buffer(&png.bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

QSizeF DocumentFormats::displaySize(const QTextImageFormat& format, QSize naturalSize) {
    const QSizeF natural = naturalSize.isValid() ? QSizeF(naturalSize) : QSizeF(0, 0);
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth) && format.width() > 0;
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight) && format.height() > 0;
    if (hasWidth && hasHeight)
        return {format.width(), format.height()};
    // With one side set, the other follows the natural aspect ratio: width 200 on a 400 by 300
    // picture gives height 150. Without a natural size the result is square.
    if (hasWidth)
        return {format.width(),
                natural.width() > 0 ? format.width() * natural.height() / natural.width() : format.width()};
    // Height 100 on a 400 by 300 picture gives width 133.3.
    if (hasHeight)
        return {natural.height() > 0 ? format.height() * natural.width() / natural.height() : format.height(),
                format.height()};
    // With neither side set, the natural size is used, or 0 by 0 when it is invalid.
    return natural;
}

QString DocumentFormats::listMarker(const QTextBlock& block) {
    QTextList* list = block.textList();
    if (!list)
        return {};
    switch (list->format().style()) {
    // Bullet styles get fixed characters; numbered styles take Qt's item text, such as "1.".
    case QTextListFormat::ListDisc:
        return QString(QChar(0x2022));
    case QTextListFormat::ListCircle:
        return QString(QChar(0x25E6));
    case QTextListFormat::ListSquare:
        return QString(QChar(0x25AA));
    default:
        return list->itemText(block);
    }
}
