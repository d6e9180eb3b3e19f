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

// The panel goes below the selection, else above it, right-aligned with it and clear of its
// handles; inside it only when the selection leaves no room above or below; always on the screen.
TEST(CaptureWindow, ToolPanelNeverCoversTheSelection) {
    struct Case {
        QRect selection;
        QPoint expected;
        bool inside;
    };
    const QSize panel(200, 40);
    const QRect screen(0, 0, 1280, 800);
    const std::vector<Case> cases = {
        {{100, 100, 300, 200}, {200, 308}, false}, // below, right edges aligned
        {{100, 600, 300, 180}, {200, 552}, false}, // no room below: above
        {{0, 100, 50, 50}, {0, 158}, false},       // narrow at the left edge: kept on the screen
        {{1200, 100, 80, 50}, {1080, 158}, false}, // at the right edge
        {{100, 0, 300, 800}, {192, 752}, true},    // from top to bottom: inside its corner
        {{0, 0, 1280, 800}, {1072, 752}, true},    // the whole screen
        {{1000, 5, 280, 790}, {1072, 747}, true},
    };
    for (const Case& c : cases) {
        const QPoint at = TfrmCapture::ToolPanelPosition(c.selection, panel, screen);
        EXPECT_EQ(at, c.expected) << c.selection.x() << "," << c.selection.y();
        const QRect placed(at, panel);
        EXPECT_TRUE(screen.contains(placed));
        // The handles reach 4 pixels beyond the selection.
        EXPECT_EQ(placed.intersects(c.selection.adjusted(-4, -4, 4, 4)), c.inside);
    }
    // A smaller screen: no room below.
    EXPECT_EQ(TfrmCapture::ToolPanelPosition({100, 100, 300, 200}, panel, {0, 0, 500, 320}), QPoint(200, 52));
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
        EXPECT_FALSE(window.pnlTool->geometry().intersects(window.selectionRect()));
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

namespace {
// The view as the pupil sees it.
QImage onView(TfrmCapture& window) {
    return window.img1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

// Before the first drag the whole screen is dimmed with the hint in the middle; the first drag
// takes the hint away and leaves the selection as the screen is.
TEST(CaptureWindow, HintBeforeTheFirstDrag) {
    TfrmCapture window;
    QImage shot(window.width(), window.height(), QImage::Format_RGB32);
    shot.fill(qRgb(200, 220, 240));
    window.Init(shot);
    window.show();
    const QPoint centre = window.img1->rect().center();
    QImage seen = onView(window);
    const QRgb corner = seen.pixel(3, 3);
    EXPECT_LT(qGray(corner), qGray(shot.pixel(3, 3))) << "not dimmed";
    // The hint's box is darker than the dimmed screen, with light letters on it.
    int dark = 0, light = 0;
    for (int x = centre.x() - 60; x <= centre.x() + 60; ++x) {
        const QRgb p = seen.pixel(x, centre.y());
        dark += qGray(p) < qGray(corner) - 30;
        light += qGray(p) > qGray(corner) + 30;
    }
    EXPECT_GT(dark, 20) << "no hint box in the middle";
    EXPECT_GT(light, 0) << "no letters in the hint";

    QTest::mousePress(window.img1, Qt::LeftButton, {}, centre - QPoint(100, 50));
    QTest::mouseMove(window.img1, centre + QPoint(100, 50));
    QTest::mouseRelease(window.img1, Qt::LeftButton, {}, centre + QPoint(100, 50));
    seen = onView(window);
    for (int x = centre.x() - 60; x <= centre.x() + 60; ++x)
        ASSERT_EQ(seen.pixel(x, centre.y()), shot.pixel(x, centre.y())) << "the hint is still there at " << x;
    EXPECT_LT(qGray(seen.pixel(3, 3)), qGray(shot.pixel(3, 3)));
    EXPECT_EQ(TfrmCapture::HintText(), QStringLiteral("拖动鼠标框选题目　Enter 完成　Esc 取消"));
    const std::vector<std::pair<int, QString>> hints = {
        {0, "拖动鼠标框选题目　Enter 完成　Esc 取消"},     {1, "拖动鼠标框选题目　Enter 完成　Esc 取消"},
        {2, "拖动鼠标框选答案　Enter 完成　Esc 取消"},     {3, "拖动鼠标框选答案　Enter 完成　Esc 取消"},
        {4, "拖动鼠标框选附加内容　Enter 完成　Esc 取消"}, {5, "拖动鼠标框选附加内容　Enter 完成　Esc 取消"},
    };
    for (const auto& [tag, hint] : hints)
        EXPECT_EQ(TfrmCapture::HintText(tag), hint) << tag;
    window.hide();
}

// Wherever the selection lies, the button bar is placed beside it, and so never covers it: below,
// above, and inside only when the selection reaches from the top of the screen to its bottom.
TEST(CaptureWindow, TheButtonBarLeavesTheSelectionFree) {
    TfrmCapture window;
    const QRect screen = window.img1->rect();
    window.Init(testPicture(screen.width(), screen.height()));
    window.show();
    const std::vector<QRect> selections = {
        {screen.left(), screen.top(), screen.width(), screen.height() - 100},
        {screen.left() + 50, screen.top() + 100, screen.width() - 100, screen.height() - 100},
        {screen.left() + 50, screen.top() + 60, 100, 80},
    };
    for (const QRect& selection : selections) {
        window.setSelectionRect(selection);
        ASSERT_TRUE(window.pnlTool->isVisible());
        const QRect bar(window.pnlTool->mapTo(window.img1, QPoint(0, 0)), window.pnlTool->size());
        EXPECT_FALSE(bar.intersects(window.selectionRect()))
            << "over the selection at " << bar.x() << "," << bar.y();
        EXPECT_TRUE(screen.contains(bar));
    }
    window.hide();
}

// Enter and a double click inside finish; arrow keys move and Shift+arrows resize what "完成"
// hands on; the buttons are large enough to hit.
TEST(CaptureWindow, KeysAndDoubleClick) {
    const QImage shot = testPicture(400, 300);
    {
        TfrmCapture window;
        window.Init(shot);
        EXPECT_EQ(runModal(window,
                           [&] {
                               QTest::keyClick(&window, Qt::Key_Return); // no selection yet: nothing
                               EXPECT_TRUE(window.isVisible());
                               window.setSelectionRect(QRect(10, 20, 30, 40));
                               QTest::keyClick(&window, Qt::Key_Right);
                               QTest::keyClick(&window, Qt::Key_Down);
                               QTest::keyClick(&window, Qt::Key_Down);
                               QTest::keyClick(&window, Qt::Key_Left, Qt::ShiftModifier);
                               QTest::keyClick(&window, Qt::Key_Down, Qt::ShiftModifier);
                               QTest::keyClick(&window, Qt::Key_Return);
                           }),
                  QDialog::Accepted);
        EXPECT_EQ(window.selectionRect(), QRect(11, 22, 29, 41));
        EXPECT_EQ(window.selection(), shot.copy(11, 22, 29, 41));
        for (QPushButton* b : {window.btnSaveAs, window.btnCancel, window.btnOK})
            EXPECT_GE(b->height(), 32) << b->text().toStdString();
    }
    {
        TfrmCapture window;
        window.Init(shot);
        EXPECT_EQ(runModal(window,
                           [&] {
                               window.setSelectionRect(QRect(50, 50, 100, 80));
                               // Outside: a new selection, not the end.
                               QTest::mouseDClick(window.img1, Qt::LeftButton, {}, QPoint(300, 250));
                               EXPECT_TRUE(window.isVisible());
                               EXPECT_EQ(window.selectionRect(), QRect(50, 50, 100, 80));
                               QTest::mouseDClick(window.img1, Qt::LeftButton, {}, QPoint(100, 90));
                           }),
                  QDialog::Accepted);
        EXPECT_EQ(window.selectionRect(), QRect(50, 50, 100, 80));
    }
}

// While a drag runs, a magnifier near the pointer shows the pixel under the pointer enlarged; it
// goes when the drag ends.
TEST(CaptureWindow, MagnifierWhileDragging) {
    TfrmCapture window;
    QImage shot(window.width(), window.height(), QImage::Format_RGB32);
    shot.fill(qRgb(250, 250, 250));
    const QPoint pointer(200, 150);
    shot.setPixel(pointer, qRgb(255, 0, 0)); // the one red pixel, under the pointer at the end
    window.Init(shot);
    window.show();
    const auto redPixels = [&] {
        const QImage seen = onView(window);
        int red = 0;
        for (int y = 0; y < seen.height(); ++y)
            for (int x = 0; x < seen.width(); ++x)
                red += qRed(seen.pixel(x, y)) > 200 && qGreen(seen.pixel(x, y)) < 60;
        return red;
    };
    QTest::mousePress(window.img1, Qt::LeftButton, {}, QPoint(100, 80));
    QTest::mouseMove(window.img1, pointer);
    const int whileDragging = redPixels();
    EXPECT_GE(whileDragging, 30) << "no enlarged pixel"; // one screen pixel shown several pixels wide
    QTest::mouseRelease(window.img1, Qt::LeftButton, {}, pointer);
    EXPECT_LE(redPixels(), 1) << "the magnifier stayed";
    window.hide();
}
