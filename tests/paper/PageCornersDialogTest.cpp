// The corner dialog of 拉直页面: the handles follow the pupil's drags in the photo's pixels, the
// arrow keys nudge the chosen one, 重置 brings the found corners back, 取消 gives nothing.
#include "ui/PageCornersDialog.h"
#include "common/TestSupport.h"
#include "ui/Magnifier.h"

#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// A photo whose every pixel differs from its neighbours, so the magnifier's pixels can be told apart.
QImage photo() {
    // An 800 by 600 photo, so valid pixel coordinates run 0..799 across and 0..599 down.
    QImage picture(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 11) % 256, ((x + y) * 5) % 256));
    return picture;
}

// These four points are the corners the dialog starts from and that reset returns to.
PageCorners found() {
    return {{QPointF(100, 80), QPointF(690, 60), QPointF(720, 540), QPointF(60, 520)}, true};
}

// Each test gets a dialog that is shown and exposed before it runs, so on-screen corner positions
// are laid out.
class CornersDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    // Photo pixels per screen pixel, as the photo is fitted into its view: the found corners' distance
    // in the photo over their distance on the screen.
    double photoPerScreen() const {
        const QPointF photo = found().points[2] - found().points[0];
        const QPointF screen = dialog.cornerOnScreen(2) - dialog.cornerOnScreen(0);
        return std::hypot(photo.x(), photo.y()) / std::hypot(screen.x(), screen.y());
    }
    QPoint handle(int index) const { return dialog.cornerOnScreen(index).toPoint(); }

    // shot is declared before dialog, so it is built first and holds the image when dialog is
    // constructed from it.
    QImage shot = photo();
    PageCornersDialog dialog{shot, found()};
};
} // namespace

TEST_F(CornersDialogTest, ADragMovesItsHandleByThePhotoPixelsUnderThePointer) {
    const double scale = photoPerScreen();
    // The check needs the photo drawn smaller than its pixel size, so every screen pixel stands
    // for more than one photo pixel.
    ASSERT_GT(scale, 1.0) << "the photo is shown smaller than it is";
    const struct {
        int corner;
        QPoint by;
    } drags[] = {{0, {30, 20}}, {2, {-40, -10}}, {3, {12, -25}}};
    PageCorners expected = found();
    for (const auto& d : drags) {
        SCOPED_TRACE(d.corner);
        const QPoint from = handle(d.corner);
        QTest::mousePress(dialog.photoView, Qt::LeftButton, {}, from);
        // The drag passes through its midpoint before reaching its end, so the handle receives a
        // move in between.
        QTest::mouseMove(dialog.photoView, from + d.by / 2);
        QTest::mouseMove(dialog.photoView, from + d.by);
        QTest::mouseRelease(dialog.photoView, Qt::LeftButton, {}, from + d.by);
        // Offsets add up across drags: each screen offset times the scale becomes a photo offset
        // on that corner alone. The other corners are checked to stay where they were.
        expected.points[std::size_t(d.corner)] += QPointF(d.by) * scale;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(dialog.corners().points[std::size_t(i)].x(), expected.points[std::size_t(i)].x(),
                        0.01)
                << i;
            EXPECT_NEAR(dialog.corners().points[std::size_t(i)].y(), expected.points[std::size_t(i)].y(),
                        0.01)
                << i;
        }
        EXPECT_EQ(dialog.chosenCorner(), d.corner);
    }
}

TEST_F(CornersDialogTest, AHandleStaysOnThePhotoAndAPressAwayFromTheHandlesMovesNothing) {
    const QPoint from = handle(1);
    QTest::mousePress(dialog.photoView, Qt::LeftButton, {}, from);
    QTest::mouseMove(dialog.photoView, QPoint(dialog.photoView->width() + 50, -50));
    QTest::mouseRelease(dialog.photoView, Qt::LeftButton, {}, QPoint(dialog.photoView->width() + 50, -50));
    // Dragged far past the top-right of the view, corner 1 stops at the photo's last column and
    // first row.
    EXPECT_EQ(dialog.corners().points[1], QPointF(799, 0));

    const PageCorners before = dialog.corners();
    // The middle of the view is away from every handle, so this drag must leave all four corners
    // unchanged.
    const QPoint middle = dialog.photoView->rect().center();
    QTest::mousePress(dialog.photoView, Qt::LeftButton, {}, middle);
    QTest::mouseMove(dialog.photoView, middle + QPoint(40, 40));
    QTest::mouseRelease(dialog.photoView, Qt::LeftButton, {}, middle + QPoint(40, 40));
    EXPECT_EQ(dialog.corners().points, before.points);
}

TEST_F(CornersDialogTest, TheMagnifierShowsThePhotoPixelUnderTheDraggedCorner) {
    const QPoint from = handle(0);
    QTest::mousePress(dialog.photoView, Qt::LeftButton, {}, from);
    QTest::mouseMove(dialog.photoView, from + QPoint(5, 5));
    const QImage dragging = dialog.photoView->grab().toImage();
    const QPoint corner = dialog.corners().points[0].toPoint();
    const QPoint at = dialog.cornerOnScreen(0).toPoint();
    // The framed cell in the middle of the magnifier, below and right of the pointer.
    const int cellMiddle = Magnifier::Cells / 2 * Magnifier::Zoom + Magnifier::Zoom / 2;
    const QPoint cell = at + QPoint(24 + cellMiddle, 24 + cellMiddle);
    // grab() returns device pixels, so logical view coordinates are scaled by the device pixel
    // ratio before reading a pixel.
    const qreal ratio = dragging.devicePixelRatio();
    EXPECT_EQ(QColor(dragging.pixel((QPointF(cell) * ratio).toPoint())), QColor(shot.pixel(corner)));
    QTest::mouseRelease(dialog.photoView, Qt::LeftButton, {}, from + QPoint(5, 5));
    const QImage after = dialog.photoView->grab().toImage();
    // After release the magnifier is gone, so that screen point no longer shows the corner's photo
    // pixel.
    EXPECT_NE(QColor(after.pixel((QPointF(cell) * ratio).toPoint())), QColor(shot.pixel(corner)))
        << "the magnifier stays after the drag";
}

TEST_F(CornersDialogTest, ArrowsNudgeTheChosenCornerAndResetBringsTheFoundOnesBack) {
    dialog.photoView->setFocus();
    // The first corner starts out chosen, and Tab moves the choice on to the next corner.
    QTest::keyClick(dialog.photoView, Qt::Key_Tab); // from the first corner to the second
    ASSERT_EQ(dialog.chosenCorner(), 1);
    QTest::keyClick(dialog.photoView, Qt::Key_Left);
    // A plain arrow moves the corner 1 pixel and Shift+arrow moves it 10, giving an offset of (-1,
    // 10).
    QTest::keyClick(dialog.photoView, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(dialog.corners().points[1], found().points[1] + QPointF(-1, 10));
    EXPECT_EQ(dialog.corners().points[0], found().points[0]);
    dialog.btnReset->click();
    EXPECT_EQ(dialog.corners().points, found().points);
}

// No page found: the handles stand on the photo's own corners, each whole in sight to be taken.
TEST(PageCornersDialog, HandlesOnThePhotosCornersShowWhole) {
    const QImage picture = photo();
    PageCornersDialog dialog(picture, PageCorners::pictureCorners(picture.size()));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The 7-pixel inset checks that each handle sits that far inside the view, not just on its
    // edge.
    const QRectF inside = QRectF(dialog.photoView->rect()).adjusted(7, 7, -7, -7);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(inside.contains(dialog.cornerOnScreen(i))) << i;
}

TEST(PageCornersDialog, CancelGivesNothingAndOkTheCornersAsDragged) {
    const QImage picture = photo();
    // ask is modal, so the clicks are registered beforehand to run once the dialog opens. Cancel
    // makes ask return an empty optional.
    WhenModalOpens([](QWidget* w) { static_cast<PageCornersDialog*>(w)->btnCancel->click(); });
    EXPECT_FALSE(PageCornersDialog::ask(nullptr, picture, found()).has_value());

    WhenModalOpens([](QWidget* w) {
        auto* dialog = static_cast<PageCornersDialog*>(w);
        dialog->photoView->setFocus();
        // Corner 0 is chosen when the dialog opens, so Right moves it by (1, 0) and leaves the
        // other corners alone.
        QTest::keyClick(dialog->photoView, Qt::Key_Right);
        dialog->btnOK->click();
    });
    const std::optional<PageCorners> corners = PageCornersDialog::ask(nullptr, picture, found());
    ASSERT_TRUE(corners.has_value());
    EXPECT_EQ(corners->points[0], found().points[0] + QPointF(1, 0));
    EXPECT_EQ(corners->points[3], found().points[3]);
}
