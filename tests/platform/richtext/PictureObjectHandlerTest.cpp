// Pictures kept as encoded bytes: laid out from their format alone, drawn from the bytes, and a
// replaced resource under the same name is drawn anew.
#include "platform/richtext/PictureObjectHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Encodes a solid image, 40×20 by default, as PNG bytes, so that resources can be stored as
// encoded bytes and not as a QImage.
QByteArray png(const QColor& colour, QSize size = {40, 20}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A document holding one picture resource "quire:p" placed with the given format size (or none).
struct PictureDocument {
    explicit PictureDocument(const QVariant& resource, QSize placed = {}) {
        // The handler is installed before the image is inserted, so laying out the picture goes
        // through it.
        PictureObjectHandler::install(&document);
        // A zero margin puts the picture's top-left at the canvas origin, so drawnAt's pixel
        // coordinates are picture coordinates.
        document.setDocumentMargin(0);
        document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("quire:p")), resource);
        QTextImageFormat format;
        format.setName(QStringLiteral("quire:p"));
        // The default QSize() is invalid, so no width or height is set and the picture's own size
        // is used.
        if (placed.isValid()) {
            format.setWidth(placed.width());
            format.setHeight(placed.height());
        }
        QTextCursor(&document).insertImage(format);
    }
    QSizeF pictureSize() {
        // The picture is the first fragment of the first block; its character format holds the
        // image name and any placed size.
        const QTextFormat format = document.begin().begin().fragment().charFormat();
        return document.documentLayout()
            ->handlerForObject(QTextFormat::ImageObject)
            ->intrinsicSize(&document, 0, format);
    }
    QColor drawnAt(QPoint point) {
        QImage canvas(200, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        document.drawContents(&painter);
        // The painter is ended before the pixel is read, so all drawing has finished.
        painter.end();
        return canvas.pixelColor(point);
    }
    QTextDocument document;
};

TEST(PictureObjectHandler, LaysOutAtTheFormatSizeOrThePicturesOwn) {
    EXPECT_EQ(PictureDocument(png(Qt::red), {80, 30}).pictureSize(), QSizeF(80, 30));
    EXPECT_EQ(PictureDocument(png(Qt::red)).pictureSize(), QSizeF(40, 20));
    // A QImage resource, as opposed to bytes, gives the same natural size.
    EXPECT_EQ(PictureDocument(QImage::fromData(png(Qt::red))).pictureSize(), QSizeF(40, 20));
    // Bytes that hold no picture take no room and draw nothing.
    PictureDocument broken(QByteArray("not a picture"));
    EXPECT_EQ(broken.pictureSize(), QSizeF(0, 0));
    EXPECT_EQ(broken.drawnAt({5, 5}), QColor(Qt::white));
}

TEST(PictureObjectHandler, DrawsTheBytesAndSeesAReplacedResource) {
    PictureDocument doc(png(Qt::red), {80, 30});
    // (70, 10) lies outside the natural 40×20 but inside the placed 80×30, so red there can only
    // come from scaling.
    EXPECT_EQ(doc.drawnAt({70, 10}), QColor(Qt::red)); // scaled to the placed size
    // The resource is replaced under the same URL; the same pixel must turn blue, so nothing drawn
    // from the old bytes is reused.
    doc.document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("quire:p")), png(Qt::blue));
    EXPECT_EQ(doc.drawnAt({70, 10}), QColor(Qt::blue));
}

TEST(PictureObjectHandler, InstallsOnce) {
    QTextDocument document;
    PictureObjectHandler::install(&document);
    QTextObjectInterface* first = document.documentLayout()->handlerForObject(QTextFormat::ImageObject);
    // A second install must keep the handler already in place.
    PictureObjectHandler::install(&document);
    EXPECT_EQ(document.documentLayout()->handlerForObject(QTextFormat::ImageObject), first);
    EXPECT_NE(dynamic_cast<PictureObjectHandler*>(first), nullptr);
}

} // namespace
