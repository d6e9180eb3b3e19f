// Capturing on a scaled desktop (run with QT_SCALE_FACTOR set, under a real X server): the picture
// keeps the screen's device pixels, so a question captured on a HiDPI screen is as sharp as the
// screen shows it.
#include "capture/TfrmCapture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <gtest/gtest.h>

namespace {
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A pattern in device pixels: neighbouring device pixels differ, so any scaling shows.
QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37) % 256, (y * 53) % 256, ((x + 2 * y) * 29) % 256));
    return image;
}
} // namespace

TEST(CaptureScaledX11, TheCaptureHasTheScreensDevicePixels) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const qreal ratio = screen->devicePixelRatio();
    ASSERT_GT(ratio, 1.0) << "run with QT_SCALE_FACTOR";
    const QSize device = (QSizeF(screen->geometry().size()) * ratio).toSize();

    const QImage shot = TfrmCapture::GrabScreens();
    EXPECT_EQ(shot.size(), device);

    // A window showing a pattern at device resolution, captured through the capture window.
    QImage shown = pattern(int(200 * ratio), int(120 * ratio));
    shown.setDevicePixelRatio(ratio);
    QLabel paper;
    paper.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    paper.setPixmap(QPixmap::fromImage(shown));
    paper.setGeometry(60, 50, 200, 120);
    paper.show();
    settle(1000);
    const QPoint at = paper.mapToGlobal(QPoint(0, 0));

    TfrmCapture window;
    window.Init();
    EXPECT_EQ(window.screenshot().size(), device);
    window.setSelectionRect(QRect(at, QSize(200, 120)));
    const QImage picture = window.selection().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.size(), shown.size());
    EXPECT_EQ(picture, pattern(shown.width(), shown.height()));
}
