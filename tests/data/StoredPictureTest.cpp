// A stored picture tells its size from the header and decodes on demand; what holds no picture is
// null in every way.
#include "core/StoredPicture.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray encoded(const char* format, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST(StoredPicture, SizeAndPixelsOfEveryStoredFormat) {
    for (const char* format : {"PNG", "BMP", "JPG"}) {
        SCOPED_TRACE(format);
        const StoredPicture picture(encoded(format, {123, 45}));
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(123, 45));
        EXPECT_EQ(picture.image().size(), QSize(123, 45));
        EXPECT_EQ(&picture.image(), &picture.image()); // decoded once
    }
}

TEST(StoredPicture, PngResolutionFromItsHeader) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(5669);
    image.setDotsPerMeterY(2835);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const StoredPicture stored(png);
    EXPECT_TRUE(stored.isPng());
    EXPECT_EQ(stored.dotsPerMeter(), QSize(5669, 2835));
    EXPECT_FALSE(StoredPicture(encoded("BMP", {10, 10})).isPng());
    // Cut inside its chunks: still a PNG by its signature, no resolution, no reading past the end.
    EXPECT_EQ(StoredPicture(png.left(40)).dotsPerMeter(), QSize());
}

TEST(StoredPicture, ANonsenseResolutionSaysNothing) {
    for (int dpm : {1, 19}) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        EXPECT_EQ(StoredPicture(png).dotsPerMeter(), QSize()) << dpm;
    }
}

// Only the formats the program writes are read: Qt would also render an SVG, whose <image>
// elements load local files, or a pixmap, by what the content looks like.
TEST(StoredPicture, OtherFormatsAreNotReadEvenWhenQtCould) {
    QTemporaryDir dir;
    const QString secret = dir.filePath("secret.png");
    ASSERT_TRUE(QImage::fromData(encoded("PNG", {8, 8})).save(secret));
    const QByteArray svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' "
                                          "xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>"
                                          "<image width='8' height='8' xlink:href='%1'/></svg>")
                               .arg(secret)
                               .toUtf8();
    ASSERT_FALSE(QImage::fromData(svg).isNull()) << "Qt itself reads the SVG, so the test means something";
    for (const QByteArray& bytes : {svg, encoded("XPM", {8, 8}), encoded("PPM", {8, 8})}) {
        const StoredPicture picture(bytes);
        EXPECT_TRUE(picture.isNull()) << bytes.left(20).toStdString();
        EXPECT_TRUE(picture.image().isNull());
    }
    // A PNG signature in front of an SVG is not a PNG either.
    EXPECT_TRUE(StoredPicture(QByteArray("\x89PNG\r\n\x1a\n", 8) + svg).image().isNull());
}

TEST(StoredPicture, NothingOrGarbageIsNull) {
    const QByteArray png = encoded("PNG", {10, 10});
    for (const QByteArray& bytes : {QByteArray(), QByteArray("hello"), png.left(8)}) {
        const StoredPicture picture(bytes);
        EXPECT_TRUE(picture.isNull());
        EXPECT_TRUE(picture.image().isNull());
    }
    EXPECT_TRUE(StoredPicture().isNull());
}

} // namespace
