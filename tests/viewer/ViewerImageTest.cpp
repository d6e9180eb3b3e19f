#include "viewer/ViewerImage.h"
#include "viewer/ThumbnailModel.h"

#include "ViewerFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {
// Every pixel differs, so a wrong mapping shows.
QImage numbered(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 40, 200));
    return image;
}

int maxChannelDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}
} // namespace

TEST(ViewerImage, QuarterTurnsMoveEveryPixel) {
    const QImage original = numbered(3, 2);
    ViewerImage ccw;
    ccw.setImage(original);
    ccw.rotateQuarter(true);
    ASSERT_EQ(ccw.size(), QSize(2, 3));
    ViewerImage cw;
    cw.setImage(original);
    cw.rotateQuarter(false);
    ASSERT_EQ(cw.size(), QSize(2, 3));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Counter-clockwise: the right edge comes to the top.
            EXPECT_EQ(ccw.base().pixel(y, 2 - x), original.pixel(x, y)) << x << "," << y;
            EXPECT_EQ(cw.base().pixel(1 - y, x), original.pixel(x, y)) << x << "," << y;
        }
    cw.rotateQuarter(true);
    EXPECT_EQ(cw.base().convertToFormat(QImage::Format_ARGB32), original);
    for (int i = 0; i < 3; ++i)
        ccw.rotateQuarter(true);
    EXPECT_EQ(ccw.base().convertToFormat(QImage::Format_ARGB32), original);
}

TEST(ViewerImage, DragAngleIsClockwiseOnScreen) {
    const QPointF c(10, 10);
    struct Case {
        QPointF from, to;
        double degrees;
    };
    const Case cases[] = {
        {{20, 10}, {10, 20}, 90},  // right → below: clockwise with y pointing down
        {{20, 10}, {10, 0}, -90},  // right → above
        {{20, 10}, {0, 10}, 180},  // half a turn is +180, never -180
        {{10, 0}, {20, 10}, 90},   // above → right
        {{20, 10}, {30, 10}, 0},   // same direction, farther away
        {{10, 20}, {20, 10}, -90}, // below → right
        {{10, 10}, {20, 10}, 0},   // from the centre itself: no angle
    };
    for (const Case& k : cases)
        EXPECT_NEAR(ViewerImage::DragAngle(c, k.from, k.to), k.degrees, 1e-9)
            << k.from.x() << "," << k.from.y() << " -> " << k.to.x() << "," << k.to.y();
    // Across the ±180 line the short way round is taken.
    EXPECT_NEAR(ViewerImage::DragAngle(c, {0, 9}, {0, 11}), -(2 * std::atan(0.1) * 180 / M_PI), 1e-9);
}

TEST(ViewerImage, FreeRotationPutsThePictureOnALayerOverABlankBase) {
    const QImage original = numbered(4, 4);
    ViewerImage image;
    image.setImage(original);
    image.startFreeRotation();
    ASSERT_TRUE(image.hasLayer());
    EXPECT_EQ(image.layer().convertToFormat(QImage::Format_ARGB32), original);
    EXPECT_EQ(image.size(), original.size());
    EXPECT_EQ(image.base().pixelColor(2, 2), QColor(Qt::white));
    EXPECT_EQ(maxChannelDifference(image.flattened(), original), 0); // not yet turned

    // A quarter turn of the layer gives what the exact clockwise turn gives.
    image.rotateLayerBy(45);
    image.rotateLayerBy(45);
    EXPECT_DOUBLE_EQ(image.layerAngle(), 90);
    ViewerImage exact;
    exact.setImage(original);
    exact.rotateQuarter(false);
    EXPECT_LE(maxChannelDifference(image.flattened(), exact.base()), 2);

    // The angle stays within one turn.
    image.rotateLayerBy(300);
    EXPECT_NEAR(image.layerAngle(), 30, 1e-9);
}

TEST(ViewerImage, MergeDrawsTheTurnedLayerIntoTheBase) {
    ViewerImage image;
    image.setImage(MarkedPicture(QSize(40, 20), Qt::red));
    image.startFreeRotation();
    image.rotateLayerBy(90); // the 40×20 layer stands upright: its ends leave the base, blank shows
    image.moveLayerBy(QPointF(5, 0));
    const QImage shown = image.flattened();
    image.merge();
    EXPECT_FALSE(image.hasLayer());
    EXPECT_EQ(image.base(), shown);
    EXPECT_EQ(image.size(), QSize(40, 20));
    EXPECT_EQ(image.base().pixelColor(25, 10), QColor(Qt::red));   // under the moved layer
    EXPECT_EQ(image.base().pixelColor(2, 10), QColor(Qt::white));  // beside it: the blank base
    EXPECT_EQ(image.base().pixelColor(37, 10), QColor(Qt::white)); // on the other side too
}

TEST(ViewerImage, QuarterTurnActsOnTheTopLayer) {
    ViewerImage image;
    image.setImage(MarkedPicture(QSize(30, 10), Qt::blue));
    image.startFreeRotation();
    image.rotateQuarter(true);
    EXPECT_EQ(image.layer().size(), QSize(10, 30));
    EXPECT_EQ(image.base().size(), QSize(30, 10));

    ViewerImage empty; // nothing to turn, nothing happens
    empty.rotateQuarter(true);
    empty.startFreeRotation();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.hasLayer());
}

TEST(ThumbnailModel, ThumbnailsFillTheirBox) {
    QTemporaryDir dir;
    const QSize box(150, 200);
    const QImage wide =
        ThumbnailModel::LoadThumbnail(WritePicture(dir.filePath("w.png"), {600, 300}, Qt::red), box);
    EXPECT_EQ(wide.size(), QSize(150, 75));
    const QImage small =
        ThumbnailModel::LoadThumbnail(WritePicture(dir.filePath("s.png"), {30, 40}, Qt::red), box);
    EXPECT_EQ(small.size(), QSize(150, 200));
    QFile bad(dir.filePath("bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    EXPECT_TRUE(ThumbnailModel::LoadThumbnail(bad.fileName(), box).isNull());
}
