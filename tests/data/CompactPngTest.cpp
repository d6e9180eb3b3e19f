// Pictures are stored in the smallest PNG colour type that holds their pixels, and come back the same.
#include "core/CompactPng.h"
#include "platform/imaging/ImageProcessing.h"

#include <QLinearGradient>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Printed exam text on a paper tone, as a screen capture shows it.
QImage printedPage(int width, int height) {
    // The page is opaque RGB32 in one paper tone, so every pixel the text does not touch keeps
    // that single colour.
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(QColor(238, 234, 224));
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(QFont(QStringLiteral("宋体"), 18));
    // Baselines start at 40 and are 36 apart, and a row is drawn only while its baseline stays
    // above the height. With height 120 the rows land at 40, 76 and 112, and 148 stops the loop.
    // With height 80 only 40 and 76 are drawn.
    for (int row = 0; row * 36 + 40 < height; ++row)
        p.drawText(30, 40 + row * 36,
                   QStringLiteral("%1. 已知函数 f(x) = x² − %2x + 3，求它在区间 [0, 2] 上的最小值与最大值。")
                       .arg(row + 1)
                       .arg(row % 9 + 1));
    return page;
}

// What the bleach tool leaves of a page, flattened onto white as a saved question is.
QImage bleached(const QImage& page) {
    // Converting to RGB32 gives every bleached case the same opaque format, whatever format Bleach
    // returns.
    return ImageProcessing::Bleach(page, 30, 20).convertToFormat(QImage::Format_RGB32);
}

// Fills an image one pixel at a time from the callback. The default RGB32 format is opaque, and
// passing ARGB32 keeps the alpha the callback returns.
QImage pixels(int width, int height, const std::function<QRgb(int x, int y)>& colour,
              QImage::Format format = QImage::Format_RGB32) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colour(x, y));
    return image;
}

// One expectation row: a picture and the PNG colour type and bit depth the encoder is expected to
// choose for it.
struct Case {
    const char* name;
    QImage picture;
    int colourType;
    int bitDepth;
};

// Each case is encoded with BitmapToStream, and the colour type and bit depth are read back from
// the PNG bytes. The decoded image is then compared with the original twice, once as ARGB32 images
// and once through samePixels.
TEST(CompactPng, EachKindOfPictureRoundTripsInItsSmallestColourType) {
    QImage photo(200, 120, QImage::Format_RGB32);
    {
        QPainter p(&photo);
        QLinearGradient g(0, 0, 200, 120);
        g.setColorAt(0, QColor(10, 80, 200));
        g.setColorAt(1, QColor(250, 200, 30));
        p.fillRect(photo.rect(), g);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 30, 60));
        p.drawEllipse(40, 20, 90, 70);
    }
    // The red line adds a colour beyond black and white, so this case expects an 8-bit palette
    // rather than 1-bit.
    QImage annotated = bleached(printedPage(300, 120)); // a red mark drawn over bleached text
    {
        QPainter p(&annotated);
        p.setPen(QPen(Qt::red, 3));
        p.drawLine(10, 10, 280, 100);
    }
    // Alpha is 128 only where x equals y, so the picture is not fully opaque and is expected to
    // need RGBA.
    QImage withAlpha = pixels(
        40, 30, [](int x, int y) { return qRgba(x * 6, y * 8, 90, x == y ? 128 : 255); },
        QImage::Format_ARGB32);
    // In "256 colours", x + y*64 runs from 0 to 2047, so taking it modulo 256 yields each red
    // value once, which is exactly a full palette. In "257 colours", x = 0 to 255 gives red 0 to
    // 255 with green 0, and x = 256 adds red 0 with green 1, one colour more than a palette holds.
    const Case cases[] = {
        {"bleached text", bleached(printedPage(400, 150)), CompactPng::Palette, 1},
        {"only black", pixels(17, 9, [](int, int) { return qRgb(0, 0, 0); }), CompactPng::Palette, 1},
        {"black and white, odd width",
         pixels(13, 7, [](int x, int y) { return (x + y) % 3 ? 0xffffffff : 0xff000000; }),
         CompactPng::Palette, 1},
        {"grey text",
         printedPage(300, 100)
             .convertToFormat(QImage::Format_Grayscale8)
             .convertToFormat(QImage::Format_RGB32),
         CompactPng::Grey, 8},
        {"two greys",
         pixels(20, 20, [](int x, int) { return x < 10 ? qRgb(128, 128, 128) : qRgb(255, 255, 255); }),
         CompactPng::Grey, 8},
        {"annotated in red", annotated, CompactPng::Palette, 8},
        {"256 colours", pixels(64, 32, [](int x, int y) { return qRgb((x + y * 64) % 256, 7, 0); }),
         CompactPng::Palette, 8},
        {"257 colours", pixels(257, 3, [](int x, int) { return qRgb(x % 256, x / 256, 0); }), CompactPng::Rgb,
         8},
        {"photographic", photo, CompactPng::Rgb, 8},
        {"opaque ARGB32", photo.convertToFormat(QImage::Format_ARGB32), CompactPng::Rgb, 8},
        {"opaque premultiplied", annotated.convertToFormat(QImage::Format_ARGB32_Premultiplied),
         CompactPng::Palette, 8},
        {"not opaque", withAlpha, CompactPng::Rgba, 8},
    };
    for (const Case& c : cases) {
        // Puts the case name into any failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        const QByteArray png = BitmapToStream(c.picture, ImageFormat::Png);
        EXPECT_EQ(CompactPng::colourType(png), c.colourType);
        EXPECT_EQ(CompactPng::bitDepth(png), c.bitDepth);
        const QImage back = QImage::fromData(png, "PNG");
        // A size mismatch ends the test here, before the pixel comparisons run on images of
        // different sizes.
        ASSERT_EQ(back.size(), c.picture.size());
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32),
                  c.picture.convertToFormat(QImage::Format_ARGB32));
        EXPECT_TRUE(CompactPng::samePixels(back, c.picture));
    }
}

// samePixels is expected to ignore the storage format (RGB32 against ARGB32), yet to notice one
// changed pixel, a smaller size and a null image.
TEST(CompactPng, SamePixelsSeesEveryDifference) {
    const QImage base = pixels(8, 8, [](int x, int y) { return qRgb(x * 30, y * 30, 0); });
    QImage oneOff = base;
    // Pixel (7,7) was qRgb(210, 210, 0), since 7 * 30 = 210, so only green changes, by one.
    oneOff.setPixel(7, 7, qRgb(210, 211, 0));
    EXPECT_TRUE(CompactPng::samePixels(base, base.convertToFormat(QImage::Format_ARGB32)));
    EXPECT_FALSE(CompactPng::samePixels(base, oneOff));
    EXPECT_FALSE(CompactPng::samePixels(base, base.copy(0, 0, 8, 7)));
    EXPECT_FALSE(CompactPng::samePixels(base, QImage()));
}

TEST(CompactPng, ResolutionAndTextTravelWithThePixels) {
    QImage picture = bleached(printedPage(200, 80));
    // Y gets a different value from X, so a swapped or shared resolution would not pass.
    picture.setDotsPerMeterX(11811); // 300 dpi
    picture.setDotsPerMeterY(5906);
    picture.setText(QStringLiteral("Source"), QStringLiteral("截图"));
    const QImage back = QImage::fromData(CompactPng::encode(picture), "PNG");
    EXPECT_EQ(back.dotsPerMeterX(), 11811);
    EXPECT_EQ(back.dotsPerMeterY(), 5906);
    EXPECT_EQ(back.text(QStringLiteral("Source")), QStringLiteral("截图"));
}

// write with level one is expected to keep full RGB, and the stream BitmapToStream makes must be
// at most a tenth of that size.
TEST(CompactPng, BleachedTextIsAtLeastTenTimesSmallerThanFullColourAtLevelOne) {
    const QImage page = bleached(printedPage(1600, 600));
    const QByteArray before = CompactPng::write(page, 1);
    const QByteArray now = BitmapToStream(page, ImageFormat::Png);
    EXPECT_EQ(CompactPng::colourType(before), CompactPng::Rgb);
    // Multiplying the smaller size by ten avoids dividing, so no rounding affects the comparison.
    EXPECT_LE(now.size() * 10, before.size()) << now.size() << " bytes against " << before.size();
}

TEST(CompactPng, WidePicturesAndHeadersThatAreNoPng) {
    // 16 bits a channel would lose precision in any smaller form: kept as given.
    QImage wide(4, 4, QImage::Format_RGBA64);
    wide.fill(QColor::fromRgba64(1000, 2000, 3000, 65535));
    EXPECT_EQ(CompactPng::smallestForm(wide).format(), QImage::Format_RGBA64);
    // colourType and bitDepth are expected to give -1 for bytes that are not a PNG, here plain
    // text and a BMP stream.
    EXPECT_EQ(CompactPng::colourType(QByteArray("hello")), -1);
    EXPECT_EQ(CompactPng::bitDepth(BitmapToStream(wide, ImageFormat::Bmp)), -1);
    // Encoding a null image is expected to throw rather than return an empty stream.
    EXPECT_THROW(CompactPng::encode(QImage()), std::exception);
}

} // namespace
