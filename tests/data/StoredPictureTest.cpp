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
