/*
 * Drives ImageView with simulated Qt input and checks the results on its LayeredImage and on the
 * shared ImageEditorOperations state. Each test arms a tool through ops, then presses, drags,
 * clicks or types on the current view's viewport. Positions are given in image pixels and
 * converted by at(). The test then reads back the selection, objects, layers, picture size or tool
 * state.
 */
#include "ImagingFixture.h"

#include <QTest>

namespace {
// Sends a press, a move to the midpoint, a move to the end and the release, so the view gets
// movement while the left button is held; coordinates are viewport pixels.
void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QTest::mouseMove(w, (from + to) / 2);
    QTest::mouseMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}
} // namespace

class ImageViewTest : public ImagingFixture {
protected:
    void SetUp() override {
        ImagingFixture::SetUp();
        // The view is shown and waited on until exposed before any input is simulated; every test
        // then starts from a 200x150 grey page.
        current->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(current));
        img().setImage(page(200, 150));
    }
    // Maps image pixels to viewport pixels, so the drags below stay in image terms whatever the
    // zoom.
    QPoint at(double x, double y) const { return current->imageToView(QPointF(x, y)); }
};

TEST_F(ImageViewTest, ANewViewIsBlackAt300DpiAndScrolls) {
    ImageView fresh;
    EXPECT_DOUBLE_EQ(fresh.image().dpi(), 300.0);
    EXPECT_EQ(fresh.mouseMode(), ImageView::MouseMode::Scroll);
    EXPECT_EQ(fresh.cursorKind(), ImageView::CursorKind::Hand);
    fresh.resize(50, 50);
    const QImage shot = fresh.grab().toImage();
    EXPECT_EQ(shot.pixelColor(25, 25), QColor(Qt::black));
}

TEST_F(ImageViewTest, DraggingDrawsARectangleSelection) {
    ops.SelRegion();
    int changes = 0;
    QObject::connect(current, &ImageView::selectionChanged, [&] { ++changes; });
    drag(current->viewport(), at(20, 30), at(80, 70));
    // A drag from (20,30) to (80,70) in image pixels gives a 60x40 rectangle, and ops returns to
    // otNone afterwards.
    EXPECT_EQ(img().selection(), QRect(20, 30, 60, 40));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ops.State(), otNone);
}

TEST_F(ImageViewTest, DraggingWithTheLineToolPlacesALine) {
    ops.setPenColor(Qt::blue);
    ops.Draw_Line(3);
    drag(current->viewport(), at(10, 10), at(110, 60));
    ASSERT_EQ(img().objectCount(), 1);
    const VectorObject& o = img().objects().first();
    EXPECT_EQ(o.kind, VectorObject::Kind::Line);
    EXPECT_NEAR(o.points[0].x(), 10, 1);
    EXPECT_NEAR(o.points[1].y(), 60, 1);
    EXPECT_EQ(o.style.penColor, QColor(Qt::blue));
    EXPECT_EQ(o.style.penWidth, 3);
    // The line becomes pixels when flattened.
    ops.ImgMergeAll();
    EXPECT_EQ(img().objectCount(), 0);
    // The line runs from (10,10) to (110,60), so its midpoint (60,35) is blue once merged.
    EXPECT_EQ(img().bitmap().pixelColor(60, 35), QColor(Qt::blue));
}

TEST_F(ImageViewTest, EnterAppliesTheArmedCropToTheDraggedRectangle) {
    ops.Crop();
    drag(current->viewport(), at(50, 40), at(150, 100));
    QTest::keyClick(current, Qt::Key_Return);
    // Cropping to the drag from (50,40) to (150,100) leaves 100x60, and the crop tool stays armed.
    EXPECT_EQ(img().size(), QSize(100, 60));
    EXPECT_EQ(ops.State(), otSel_Crop);
}

TEST_F(ImageViewTest, EscRemovesTheSelectionAndRightClickResets) {
    ops.PiaoBai_Sel();
    drag(current->viewport(), at(10, 10), at(60, 60));
    ASSERT_TRUE(img().hasSelection());
    QTest::keyClick(current, Qt::Key_Escape);
    EXPECT_FALSE(img().hasSelection());
    EXPECT_EQ(ops.State(), otSel_PiaoBai);

    // A right click drops the armed tool and restores scroll mode with the hand cursor.
    QTest::mouseClick(current->viewport(), Qt::RightButton, {}, at(30, 30));
    EXPECT_EQ(ops.State(), otNone);
    EXPECT_EQ(current->mouseMode(), ImageView::MouseMode::Scroll);
    EXPECT_EQ(current->cursorKind(), ImageView::CursorKind::Hand);
}

TEST_F(ImageViewTest, EscWhileDrawingPlacesNothingAndKeepsTheTool) {
    ops.Draw_Line(2);
    QTest::mousePress(current->viewport(), Qt::LeftButton, {}, at(10, 10));
    QTest::mouseMove(current->viewport(), at(50, 50));
    EXPECT_TRUE(ops.HasSomethingToCancel());
    // Esc is sent while the button is still down; the release that follows must place no line.
    QTest::keyClick(current, Qt::Key_Escape);
    QTest::mouseRelease(current->viewport(), Qt::LeftButton, {}, at(50, 50));
    EXPECT_EQ(img().objectCount(), 0);
    EXPECT_EQ(ops.State(), otDraw_Line); // the next line can be drawn at once
}

TEST_F(ImageViewTest, SelectedObjectsMoveWithTheMouse) {
    ops.Draw_Ractangle();
    drag(current->viewport(), at(20, 20), at(60, 50));
    ASSERT_EQ(img().objectCount(), 1);
    ops.Obj_Sel();
    drag(current->viewport(), at(40, 35), at(70, 45));
    EXPECT_TRUE(img().isObjectSelected(img().objects().first().handle));
    // The box from (20,20) to (60,50) is dragged by (30,10), which moves its top-left to (50,30).
    EXPECT_NEAR(img().objects().first().bounds().left(), 50, 1.5);
    EXPECT_NEAR(img().objects().first().bounds().top(), 30, 1.5);
}

TEST_F(ImageViewTest, PastedLayersCanBeDraggedIntoPlace) {
    ops.PastePic(filled(30, 30, Qt::red));
    drag(current->viewport(), at(10, 10), at(60, 70));
    // The drag adds (50,60), so the pasted 30x30 layer is expected to start at (0,0); after
    // merging, its red covers (65,75).
    EXPECT_EQ(img().layer(1).pos, QPoint(50, 60));
    ops.ImgMergeAll();
    EXPECT_EQ(img().bitmap().pixelColor(65, 75), QColor(Qt::red));
}

TEST_F(ImageViewTest, ZoomRaisesTheEventAndScalesTheDisplay) {
    double seen = 0;
    current->setOnZoom([&](double z) { seen = z; });
    current->setZoom(200);
    EXPECT_DOUBLE_EQ(seen, 200);
    // At 200 percent, 10 image pixels span 20 viewport pixels.
    EXPECT_EQ(at(10, 10) - at(0, 0), QPoint(20, 20));
    QWheelEvent wheel(QPointF(50, 50), current->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // One Ctrl+wheel notch upward (angle delta 120) raises the zoom from 200 to 250.
    QApplication::sendEvent(current->viewport(), &wheel);
    EXPECT_DOUBLE_EQ(seen, 250);
}

TEST_F(ImageViewTest, BrightnessAndContrastChangeOnlyTheDisplay) {
    const QImage stored = img().bitmap();
    current->setBrightness(60);
    current->setContrast(30);
    EXPECT_EQ(img().bitmap(), stored);
    // Pixel (150,120) lies on the page's plain grey 170, away from both strokes.
    const QColor shown = current->displayImage().pixelColor(150, 120);
    EXPECT_GT(shown.red(), 170);
    current->setBrightness(0);
    current->setContrast(0);
    EXPECT_EQ(current->displayImage().pixelColor(150, 120), QColor(170, 170, 170));
}
