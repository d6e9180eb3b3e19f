// Each screen's part of one picture of the whole desktop, and the capture window's view of it on
// every screen.
#include "capture/CaptureScreens.h"
#include "capture/TfrmCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

TEST(CaptureScreens, EachScreensPlaceInThePicture) {
    struct Case {
        QList<QRect> screens;
        QRect desktop;
        QList<QRect> places;
    };
    const std::vector<Case> cases = {
        {{{0, 0, 1280, 720}}, {0, 0, 1280, 720}, {{0, 0, 1280, 720}}},
        // Side by side.
        {{{0, 0, 1280, 720}, {1280, 0, 1280, 720}},
         {0, 0, 2560, 720},
         {{0, 0, 1280, 720}, {1280, 0, 1280, 720}}},
        // The primary on the right: the picture starts at the other screen.
        {{{1280, 0, 1280, 720}, {0, 0, 1280, 720}},
         {0, 0, 2560, 720},
         {{1280, 0, 1280, 720}, {0, 0, 1280, 720}}},
        // A screen left of and above the origin, of another size.
        {{{0, 0, 1920, 1080}, {-1024, -200, 1024, 768}},
         {-1024, -200, 2944, 1280},
         {{1024, 200, 1920, 1080}, {0, 0, 1024, 768}}},
        // One above the other.
        {{{0, 0, 800, 600}, {0, 600, 800, 600}}, {0, 0, 800, 1200}, {{0, 0, 800, 600}, {0, 600, 800, 600}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CaptureScreens::Desktop(c.screens), c.desktop);
        EXPECT_EQ(CaptureScreens::Places(c.screens), c.places);
    }
}

TEST(CaptureScreens, DevicePixelsOfAScaledPicture) {
    const QRect desktop(0, 0, 2560, 720);
    EXPECT_EQ(CaptureScreens::Ratio(2560, desktop), 1.0);
    EXPECT_EQ(CaptureScreens::Ratio(5120, desktop), 2.0);
    EXPECT_EQ(CaptureScreens::Ratio(1000, desktop), 1.0); // never smaller than the desktop
    EXPECT_EQ(CaptureScreens::Ratio(100, QRect()), 1.0);
    // The second screen of a picture at twice the size.
    EXPECT_EQ(CaptureScreens::DevicePixels({1280, 0, 1280, 720}, 2.0), QRect(2560, 0, 2560, 1440));
    EXPECT_EQ(CaptureScreens::DevicePixels({10, 20, 30, 40}, 1.5), QRect(15, 30, 45, 60));
}

namespace {
// A picture of the whole desktop in which every place differs from every other.
QImage desktopPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256 * 60 + y / 256 * 110) % 256));
    return image;
}

// How a view shows a part of the picture outside the selection: dimmed.
QImage dimmed(const QImage& part) {
    QImage out = part.convertToFormat(QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(0, 0, 0, 90));
    return out;
}
} // namespace

// Every screen shows its own part of the picture: the window over the primary screen the part at
// the primary's place, the other screen's view the part at that screen's place.
TEST(CaptureScreens, EachScreenShowsItsOwnPart) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "run with two-screens.json";
    QList<QRect> geometries;
    for (const QScreen* s : screens)
        geometries << s->geometry();
    const QList<QRect> places = CaptureScreens::Places(geometries);
    const QImage picture = desktopPicture(CaptureScreens::Desktop(geometries).size());

    TfrmCapture window;
    window.Init(picture);
    window.show();
    const QList<QWidget*> views = window.screenViews();
    ASSERT_EQ(views.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QWidget* view = views[i];
        const int s = view == window.img1 ? screens.indexOf(QGuiApplication::primaryScreen())
                                          : screens.indexOf(QGuiApplication::primaryScreen()) ^ 1;
        EXPECT_EQ(view->window()->screen(), screens[s]);
        EXPECT_EQ(view->window()->geometry(), geometries[s]);
        ASSERT_TRUE(view->isVisible()) << "view " << i;
        // The top band, above the hint in the middle.
        const QRect band(0, 0, view->width(), 40);
        const QImage seen = view->grab(band).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(seen == dimmed(picture.copy(band.translated(places[s].topLeft()))))
            << "view " << i << " does not show its screen's part";
    }

    // A selection on the other screen: cut from that screen's part, the buttons on that screen.
    const QRect otherPlace = places[screens.indexOf(QGuiApplication::primaryScreen()) ^ 1];
    const QRect cut(otherPlace.topLeft() + QPoint(30, 40), QSize(120, 90));
    window.setSelectionRect(cut);
    EXPECT_EQ(window.selection(), picture.copy(cut));
    EXPECT_EQ(window.pnlTool->window(), views[1]);
    EXPECT_TRUE(window.pnlTool->isVisible());
    // A drag on the other screen's view selects there.
    QTest::mousePress(views[1], Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(views[1], QPoint(260, 190));
    QTest::mouseRelease(views[1], Qt::LeftButton, {}, QPoint(260, 190));
    EXPECT_EQ(window.selectionRect(), QRect(otherPlace.topLeft() + QPoint(200, 150), QSize(61, 41)));
    window.hide();
    EXPECT_FALSE(views[1]->isVisible()) << "the other screen's view outlives the capture window";
}
