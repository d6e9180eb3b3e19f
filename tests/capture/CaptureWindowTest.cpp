// The capture window: selection, its tool panel, and the ways it closes.
#include "capture/TfrmCapture.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
QImage testPicture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x ^ y) % 256));
    return image;
}

// Shows the window modally and runs the action once it is up; returns the dialog's result.
int runModal(TfrmCapture& window, const std::function<void()>& action) {
    QTimer::singleShot(0, &window, action);
    return window.exec();
}
} // namespace

TEST(CaptureWindow, ToolPanelStaysOnTheScreen) {
    struct Case {
        QPoint pointer;
        QPoint expected;
    };
    const QSize panel(200, 40), screen(1280, 800);
    const std::vector<Case> cases = {
        {{600, 300}, {400, 300}}, // right edge at the pointer
        {{150, 300}, {18, 300}},  // too close to the left edge: 18 pixels in
        {{600, 790}, {400, 760}}, // near the bottom: lifted to stay visible
        {{10, 799}, {18, 760}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmCapture::ToolPanelPosition(c.pointer, panel, screen), c.expected)
            << c.pointer.x() << "," << c.pointer.y();
}

TEST(CaptureWindow, DraggedRectangleIsHandedBackOnDone) {
    TfrmCapture window;
    const QImage shot = testPicture(window.width(), window.height());
    window.Init(shot);
    EXPECT_FALSE(window.pnlTool->isVisible());
    const int result = runModal(window, [&] {
        QTest::mousePress(window.img1, Qt::LeftButton, {}, QPoint(40, 30));
        QTest::mouseMove(window.img1, QPoint(90, 70));
        QTest::mouseRelease(window.img1, Qt::LeftButton, {}, QPoint(140, 110));
        EXPECT_TRUE(window.pnlTool->isVisible());
        window.btnOK->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(window.selectionRect(), QRect(QPoint(40, 30), QPoint(140, 110)));
    EXPECT_EQ(window.selection(), shot.copy(window.selectionRect()));
}

TEST(CaptureWindow, EscRightClickAndCancelCloseWithoutAPicture) {
    const std::vector<std::function<void(TfrmCapture&)>> ways = {
        [](TfrmCapture& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](TfrmCapture& w) { QTest::mouseClick(w.img1, Qt::RightButton, {}, QPoint(5, 5)); },
        [](TfrmCapture& w) { w.btnCancel->click(); },
    };
    for (const auto& way : ways) {
        TfrmCapture window;
        window.Init(testPicture(64, 64));
        window.setSelectionRect(QRect(1, 1, 20, 20));
        EXPECT_EQ(runModal(window, [&] { way(window); }), QDialog::Rejected);
    }
}

TEST(CaptureWindow, SaveAsWritesTheSelectionAndCancels) {
    QTemporaryDir dir;
    const QString file = dir.filePath("cut.png");
    TfrmCapture window;
    const QImage shot = testPicture(200, 100);
    window.Init(shot);
    window.chooseSaveFile = [&](QWidget*) { return file; };
    const int result = runModal(window, [&] {
        window.btnSaveAs->click(); // without a selection: nothing happens
        EXPECT_TRUE(window.isVisible());
        window.setSelectionRect(QRect(10, 20, 30, 40));
        window.btnSaveAs->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB32), shot.copy(10, 20, 30, 40));

    // A cancelled save dialog writes nothing and still closes the window.
    TfrmCapture other;
    other.Init(shot);
    other.chooseSaveFile = [](QWidget*) { return QString(); };
    EXPECT_EQ(runModal(other,
                       [&] {
                           other.setSelectionRect(QRect(0, 0, 5, 5));
                           other.btnSaveAs->click();
                       }),
              QDialog::Rejected);
}

// On a scaled desktop the picture holds two (or 1.5) device pixels per logical one: a rectangle
// dragged in the window gives the screen's own pixels, not a picture of the logical size.
TEST(CaptureWindow, TheSelectionKeepsTheScreensDevicePixels) {
    TfrmCapture window;
    QImage shot = testPicture(window.width() * 2, window.height() * 2);
    shot.setDevicePixelRatio(2.0);
    window.Init(shot);
    window.setSelectionRect(QRect(40, 30, 100, 80));
    const QImage picture = window.selection();
    EXPECT_EQ(picture.size(), QSize(200, 160));
    EXPECT_EQ(picture.devicePixelRatio(), 1.0);
    QImage expected = testPicture(window.width() * 2, window.height() * 2).copy(80, 60, 200, 160);
    EXPECT_EQ(picture, expected);
    // A selection beyond the window is cut at its edge, in logical pixels.
    window.setSelectionRect(QRect(window.width() - 10, 0, 50, 10));
    EXPECT_EQ(window.selection().size(), QSize(20, 20));
}
