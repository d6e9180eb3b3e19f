// A stored picture tells its size from the header and decodes on demand; what holds no picture is
// null in every way.
#include "data/StoredPicture.h"

#include <QBuffer>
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
