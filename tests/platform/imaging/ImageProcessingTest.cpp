/*
 * Tests the free functions of ImageProcessing: local mean thresholding against a naive reference,
 * grey conversion, bleaching with speck removal, and the black-and-white check. It also covers
 * cropping, resampling, resolution change and stroke thickening. Small helpers build flat RGB32
 * images and count pure black pixels of an 8-bit grey image. Random inputs come from fixed-seed
 * generators, so every run sees the same pixels.
 */
#include "platform/imaging/ImageProcessing.h"
#include "AnswerOptions.h"

#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>
#include <random>

using namespace ImageProcessing;

namespace {

QImage filled(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Expects an 8-bit grey image, one byte per pixel, and counts the pixels that are exactly 0.
int countBlack(const QImage& grey) {
    int n = 0;
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x)
            n += grey.constScanLine(y)[x] == 0;
    return n;
}

// The threshold exactly as written down, with naive loops: window rows and columns y - h + 1 .. y + h,
// outside pixels left out of sum and count, integer mean, white when grey >= M - C.
QImage referenceThreshold(const QImage& grey, int win, int offset) {
    // For win 30, h is 15 and the window spans y − 14 … y + 15: 30 rows, one more below than
    // above. For odd win 5, h = 2 gives y − 1 … y + 2, only 4 rows.
    const int h = win / 2;
    QImage out(grey.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            long sum = 0, count = 0;
            for (int yy = y - h + 1; yy <= y + h; ++yy)
                for (int xx = x - h + 1; xx <= x + h; ++xx)
                    if (yy >= 0 && xx >= 0 && yy < grey.height() && xx < grey.width()) {
                        sum += grey.constScanLine(yy)[xx];
                        ++count;
                    }
            // The pixel itself lies in its window whenever h ≥ 1, so count is at least 1 for every
            // case here. Division truncates: a sum of 301 over 3 gives 100.
            const long mean = sum / count;
            // Ties go to white: with mean 120 and offset 20, grey 100 is white and 99 is black.
            out.scanLine(y)[x] = grey.constScanLine(y)[x] >= mean - offset ? 255 : 0;
        }
    }
    return out;
}

} // namespace

TEST(ImageProcessing, ThresholdMatchesNaiveReferenceOnRandomImages) {
    std::mt19937 rng(12345);
    struct Case {
        int w, h, win, offset;
    };
    // Odd sizes, windows larger than the image, odd windows, negative and zero offsets.
    const Case cases[] = {{37, 23, 30, 20}, {101, 7, 5, 0},    {1, 1, 30, 20},  {13, 61, 31, -5},
                          {64, 64, 2, 3},   {9, 150, 200, 10}, {77, 33, 3, 20}, {255, 3, 30, 255}};
    // Each case builds a fresh image and compares every pixel with the reference. ASSERT stops at
    // the first mismatch and prints size, window, offset and position.
    for (const Case& c : cases) {
        QImage grey(c.w, c.h, QImage::Format_Grayscale8);
        // Smooth shading plus noise, so that many pixels sit right at the decision boundary.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                grey.scanLine(y)[x] = uchar(std::clamp(int(100 + x + y / 2 + int(rng() % 41) - 20), 0, 255));
        const QImage ours = LocalMeanThreshold(grey, c.win, c.offset);
        const QImage ref = referenceThreshold(grey, c.win, c.offset);
        ASSERT_EQ(ours.size(), ref.size());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(ours.constScanLine(y)[x], ref.constScanLine(y)[x])
                    << c.w << "x" << c.h << " win " << c.win << " offset " << c.offset << " at " << x << ","
                    << y;
    }
}

TEST(ImageProcessing, ColourInputIsThresholdedOnItsBt601Grey) {
    std::mt19937 rng(7);
    QImage colour(45, 29, QImage::Format_RGB32);
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            colour.setPixel(x, y, qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256)));
    const QImage grey = ToGrey(colour);
    EXPECT_EQ(grey.format(), QImage::Format_Grayscale8);
    const QRgb p = colour.pixel(3, 4);
    // These are the BT.601 weights, allowed to differ by one grey level for rounding.
    EXPECT_NEAR(grey.constScanLine(4)[3], 0.299 * qRed(p) + 0.587 * qGreen(p) + 0.114 * qBlue(p), 1.0);
    // Thresholding colour input must equal thresholding its ToGrey result.
    EXPECT_EQ(LocalMeanThreshold(colour, 30, 20), referenceThreshold(grey, 30, 20));
}

TEST(ImageProcessing, UniformGreyPageBleachesEntirelyWhite) {
    // On a flat page every local mean equals the pixel itself, so 128 ≥ 128 − 20 turns every pixel
    // white.
    const QImage out = Bleach(filled(120, 80, QColor(128, 128, 128)), 30, 20);
    EXPECT_EQ(countBlack(out), 0);
}

TEST(ImageProcessing, SpecksVanishWhileASmallSquareStays) {
    QImage page = filled(60, 60, Qt::white);
    page.setPixel(10, 10, qRgb(0, 0, 0)); // lone pixel
    page.setPixel(30, 10, qRgb(0, 0, 0)); // two-pixel speck
    page.setPixel(31, 11, qRgb(0, 0, 0));
    for (int y = 40; y < 43; ++y) // 3 x 3 square
        for (int x = 40; x < 43; ++x)
            page.setPixel(x, y, qRgb(0, 0, 0));
    const QImage out = Bleach(page, 30, 20);
    EXPECT_EQ(out.constScanLine(10)[10], 255);
    EXPECT_EQ(out.constScanLine(10)[30], 255);
    EXPECT_EQ(out.constScanLine(11)[31], 255);
    // Exactly the nine pixels of the square remain black; both specks are gone.
    EXPECT_EQ(countBlack(out), 9);
    for (int y = 40; y < 43; ++y)
        for (int x = 40; x < 43; ++x)
            EXPECT_EQ(out.constScanLine(y)[x], 0);
}

TEST(ImageProcessing, SpeckRemovalTakesExactlyTheComponentsOfOneOrTwoPixels) {
    struct Case {
        const char* name;
        QList<QPoint> black;
        bool removed;
    };
    QList<QPoint> square, stroke, column;
    for (int i = 0; i < 9; ++i)
        square << QPoint(i % 3, i / 3);
    for (int x = 0; x < 5; ++x)
        stroke << QPoint(x, 0);
    for (int y = 0; y < 3; ++y)
        column << QPoint(0, y);
    const Case cases[] = {
        {"lone pixel", {{0, 0}}, true},
        {"pair side by side", {{0, 0}, {1, 0}}, true},
        {"pair one above the other", {{0, 0}, {0, 1}}, true},
        {"diagonal pair", {{0, 0}, {1, 1}}, true},
        {"three in a row", column, false},
        {"three in an L", {{0, 0}, {1, 0}, {1, 1}}, false},
        {"three on a diagonal", {{0, 0}, {1, 1}, {2, 2}}, false},
        {"1 x 5 stroke", stroke, false},
        {"3 x 3 square", square, false},
    };
    // Each shape alone, away from the edge and touching the corner (outside counts as white).
    for (const Case& c : cases) {
        // Each shape is tried at (6, 6) and at the top-left corner, where pixels outside the
        // picture must count as white.
        for (QPoint at : {QPoint(6, 6), QPoint(0, 0)}) {
            SCOPED_TRACE(std::string(c.name) + (at.isNull() ? " at the corner" : ""));
            QImage bw(20, 16, QImage::Format_Grayscale8);
            bw.fill(255);
            for (QPoint p : c.black)
                bw.scanLine(at.y() + p.y())[at.x() + p.x()] = 0;
            const QImage out = RemoveSpecks(bw);
            // Removal is all or nothing per shape, and running it again on the result changes
            // nothing.
            EXPECT_EQ(countBlack(out), c.removed ? 0 : int(c.black.size()));
            EXPECT_EQ(RemoveSpecks(out), out);
        }
    }
    // Side by side: a speck beside a stroke goes, the stroke stays whole.
    QImage both(20, 5, QImage::Format_Grayscale8);
    both.fill(255);
    for (int x = 2; x < 9; ++x)
        both.scanLine(2)[x] = 0;
    both.scanLine(2)[12] = 0;
    both.scanLine(3)[13] = 0;
    const QImage out = RemoveSpecks(both);
    // Only the seven stroke pixels from x = 2 to 8 remain. The pair at (12, 2) and (13, 3) is a
    // diagonal two-pixel component, separate from the stroke.
    EXPECT_EQ(countBlack(out), 7);
    EXPECT_EQ(out.constScanLine(2)[2], 0);
    EXPECT_EQ(out.constScanLine(2)[8], 0);
}

TEST(ImageProcessing, MinusSignsOfAnswerOptionsSurviveRepeatedBleaching) {
    for (const char* family : {"Noto Sans CJK SC", "Noto Serif CJK SC"}) {
        for (int pixelSize : {14, 16, 20}) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(pixelSize) + " px");
            const QFont font = AnswerOptions::Font(QString::fromLatin1(family), pixelSize);
            // ASSERT stops this case when the system resolves another family for the requested
            // name.
            ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(family)) << "fonts-noto-cjk missing";
            const QImage page = AnswerOptions::Picture(font);
            // The strokes as drawn: the threshold alone, before any speck removal.
            const std::vector<int> drawn = AnswerOptions::MinusRuns(LocalMeanThreshold(page, 30, 20), font);
            // The answer text has four minus signs, one per option.
            ASSERT_EQ(drawn.size(), 4u);
            const QImage once = Bleach(page, 30, 20);
            const QImage twice = Bleach(once, 30, 20);
            EXPECT_EQ(AnswerOptions::MinusRuns(once, font), drawn);
            EXPECT_EQ(AnswerOptions::MinusRuns(twice, font), drawn);
            EXPECT_EQ(twice, once); // a bleached picture bleaches to itself
            // Every minus is at least three pixels long once thresholded, so these strokes are
            // longer than the one- or two-pixel specks that bleaching removes.
            for (int run : drawn)
                EXPECT_GE(run, 3);
        }
    }
}

// What 去除笔迹 takes for a bleached picture: pure black and white only, in any format, ink or
// grey anywhere makes it a picture that still has its colours.
TEST(ImageProcessing, OnlyPureBlackAndWhiteIsBlackAndWhite) {
    const struct {
        QImage::Format format;
        QColor dot;
        bool blackAndWhite;
    } cases[] = {
        {QImage::Format_RGB32, Qt::black, true},
        {QImage::Format_ARGB32_Premultiplied, Qt::black, true},
        {QImage::Format_Grayscale8, Qt::black, true},
        {QImage::Format_RGB32, QColor(220, 30, 30), false},
        {QImage::Format_ARGB32_Premultiplied, QColor(30, 60, 200), false},
        {QImage::Format_RGB888, QColor(128, 128, 128), false},
        {QImage::Format_RGB32, QColor(1, 1, 1), false},
    };
    for (const auto& c : cases) {
        QImage picture(40, 30, c.format);
        picture.fill(Qt::white);
        picture.setPixelColor(39, 29, c.dot); // the last pixel, so a check that stops early misses it
        EXPECT_EQ(IsBlackAndWhite(picture), c.blackAndWhite) << c.format << " " << c.dot.name().toStdString();
    }
    EXPECT_TRUE(
        IsBlackAndWhite(Bleach(AnswerOptions::Picture(AnswerOptions::Font("Noto Sans CJK SC", 22)), 30, 20)));
    // A null image does not count as black and white.
    EXPECT_FALSE(IsBlackAndWhite(QImage()));
}

TEST(ImageProcessing, CropClipsToTheImage) {
    QImage img = filled(50, 40, Qt::white);
    img.setPixel(10, 10, qRgb(255, 0, 0));
    // The 100-wide rectangle from x = 10 is clipped to the 40 remaining columns. A rectangle
    // wholly outside the image gives a null image.
    const QImage c = Crop(img, QRect(10, 10, 100, 5));
    EXPECT_EQ(c.size(), QSize(40, 5));
    EXPECT_EQ(c.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(Crop(img, QRect(60, 60, 5, 5)).isNull());
}

TEST(ImageProcessing, ResamplingKeepsFlatColourAndHitsTheRequestedSize) {
    const QImage src = filled(33, 17, QColor(200, 100, 50));
    for (ResampleFilter f : {ResampleFilter::Lanczos3, ResampleFilter::Hermite}) {
        for (QSize size : {QSize(16, 8), QSize(66, 34), QSize(1, 1), QSize(100, 3)}) {
            // Both filters must keep a flat colour exact at every size, including 1 × 1 and a 100
            // × 3 stretch.
            const QImage out = Resample(src, size.width(), size.height(), f);
            ASSERT_EQ(out.size(), size);
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    ASSERT_EQ(out.pixel(x, y), qRgb(200, 100, 50));
        }
    }
}

TEST(ImageProcessing, TransparentPixelsDoNotBleedIntoOpaqueOnes) {
    QImage src(20, 1, QImage::Format_ARGB32);
    src.fill(Qt::transparent);
    for (int x = 10; x < 20; ++x)
        src.setPixel(x, 0, qRgba(255, 0, 0, 255));
    const QImage out = Resample(src, 40, 1, ResampleFilter::Lanczos3).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < 40; ++x) {
        const QRgb p = out.pixel(x, 0);
        // Mostly transparent pixels at the edge are skipped. Every pixel with alpha above 16 must
        // be close to pure red, so the transparent black beside it must not darken or tint it.
        if (qAlpha(p) > 16) {
            EXPECT_GT(qRed(p), 240) << x;
            EXPECT_LT(qGreen(p), 16) << x;
        }
    }
}

TEST(ImageProcessing, DownsamplingAveragesInsteadOfAliasing) {
    // A one-pixel checkerboard halved becomes mid grey, not black or white.
    QImage board(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage half = Resample(board, 32, 32, ResampleFilter::Lanczos3);
    // The centre of the 32 × 32 result must lie within 12 of mid grey 128.
    EXPECT_NEAR(qRed(half.pixel(16, 16)), 128, 12);
}

TEST(ImageProcessing, ResolutionChangeRoundsTheHeightAndFollowsTheWidth) {
    const QImage src = filled(100, 50, Qt::white);
    // The sizes match a factor of 900/300 = 3, which turns 100 × 50 into 300 × 150. The vertical
    // resolution reads back as 900 DPI from dots per metre times 0.0254.
    const QImage out = ChangeResolution(src, 300, 900, ResampleFilter::Hermite);
    EXPECT_EQ(out.size(), QSize(300, 150));
    EXPECT_NEAR(out.dotsPerMeterY() * 0.0254, 900, 0.5);
    // With a factor of 100/300, the width 7 shrinks to 2 (7/3 ≈ 2.33) and the height 3 to 1.
    EXPECT_EQ(ChangeResolution(filled(7, 3, Qt::white), 300, 100, ResampleFilter::Lanczos3).size(),
              QSize(2, 1));
}

// A one-pixel stroke grows by 1/300 inch on each side: one pixel at 300 DPI, three at 900; paper
// and transparent pixels never turn dark by themselves.
TEST(ImageProcessing, ThickeningWidensThinStrokesOnEachSide) {
    struct Case {
        const char* what;
        double dpi;
        int grow;
    };
    for (const Case& c : {Case{"300 DPI", 300, 1}, Case{"900 DPI", 900, 3}}) {
        SCOPED_TRACE(c.what);
        QImage page = filled(81, 47, Qt::white);
        for (int x = 5; x <= 75; ++x)
            page.setPixel(x, 20, qRgb(0, 0, 0)); // a horizontal stroke
        for (int y = 5; y <= 40; ++y)
            page.setPixel(60, y, qRgb(90, 90, 90)); // a grey vertical one
        // A black horizontal stroke on row 20 and a grey vertical one at x = 60 go in. Each must
        // spread its own colour by grow pixels on both sides and stop exactly one pixel further
        // out.
        const QImage out = BoldFont(page, c.dpi);
        EXPECT_EQ(out.size(), page.size());
        for (int d = -c.grow; d <= c.grow; ++d) {
            EXPECT_EQ(out.pixel(40, 20 + d), qRgb(0, 0, 0)) << d;
            EXPECT_EQ(out.pixel(60 + d, 30), qRgb(90, 90, 90)) << d;
        }
        EXPECT_EQ(out.pixel(40, 20 + c.grow + 1), qRgb(255, 255, 255));
        EXPECT_EQ(out.pixel(60 + c.grow + 1, 30), qRgb(255, 255, 255));
        // Paper far from both strokes stays white.
        EXPECT_EQ(out.pixel(20, 40), qRgb(255, 255, 255));
    }
    QImage clear(20, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    clear.setPixel(10, 10, qRgba(255, 255, 255, 255));
    // One opaque white pixel on a transparent page keeps its exact value.
    EXPECT_EQ(BoldFont(clear).pixel(10, 10), qRgba(255, 255, 255, 255));
}
