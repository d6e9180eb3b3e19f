/*
 * Replaces the document layout's image handler. intrinsicSize sizes a picture from its format and
 * decodes only when a side is missing. drawObject paints the decoded picture into the laid-out
 * rectangle. Both share picture, which caches decoded byte resources keyed by name and content.
 */
#include "platform/richtext/PictureObjectHandler.h"

#include "platform/imaging/PictureBytes.h"
#include "platform/richtext/DocumentFormats.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>

namespace {
const char* const kInstalled = "quirePictureHandler";
// Cache capacity in KiB, which is 64 MiB.
constexpr int kCacheKiB = 64 * 1024;
constexpr qreal kStandardDpi = 96;
} // namespace

PictureObjectHandler::PictureObjectHandler(QObject* parent) : QObject(parent), m_decoded(kCacheKiB) {}

void PictureObjectHandler::install(QTextDocument* document) {
    // A property on the document records the install, so a second call registers no further
    // handler; the handler is parented to the document.
    if (document->property(kInstalled).toBool())
        return;
    document->setProperty(kInstalled, true);
    document->documentLayout()->registerHandler(QTextFormat::ImageObject, new PictureObjectHandler(document));
}

QSizeF PictureObjectHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const QTextImageFormat image = format.toImageFormat();
    const bool sized =
        image.hasProperty(QTextFormat::ImageWidth) && image.hasProperty(QTextFormat::ImageHeight);
    // With both sides present a null image is passed, so nothing is decoded.
    QSizeF size = DocumentFormats::displaySize(image, sized ? QImage() : picture(*doc, image.name()));
    // As Qt does: sizes are given at the standard resolution and follow the device's.
    if (const QPaintDevice* device = doc->documentLayout()->paintDevice())
        size *= device->logicalDpiY() / kStandardDpi;
    return size;
}

void PictureObjectHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                      const QTextFormat& format) {
    const QImage image = picture(*doc, format.toImageFormat().name());
    if (image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, image);
}

QImage PictureObjectHandler::picture(const QTextDocument& document, const QString& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() != QMetaType::QByteArray)
        return DocumentFormats::image(document, name);
    // Encoded bytes: decoded once per content, so a replaced resource under the same name is seen.
    const QByteArray bytes = resource.toByteArray();
    const QString key = name + u'#' + QString::number(qHash(bytes), 16);
    if (const QImage* cached = m_decoded.object(key))
        return *cached;
    const QImage decoded = PictureBytes::decode(bytes);
    // The cost is the image size in KiB, at least 1; the cache owns its stored copy and the caller
    // gets its own.
    m_decoded.insert(key, new QImage(decoded), int(qMax<qsizetype>(1, decoded.sizeInBytes() / 1024)));
    return decoded;
}
