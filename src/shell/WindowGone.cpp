#include "shell/WindowGone.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace {
// Ends the loop on the expose event that says the window's pixels are gone (an unmapped window
// receives one with nothing exposed), or when the window is hidden.
class VanishWatch : public QObject {
public:
    VanishWatch(QWindow* window, QEventLoop& loop) : m_window(window), m_loop(loop) {
        window->installEventFilter(this);
        connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
            if (v == QWindow::Hidden)
                m_loop.quit();
        });
    }
    ~VanishWatch() override { m_window->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            // The window updates its state after this filter: look again once it has.
            QTimer::singleShot(0, this, [this] {
                if (!WindowGone::onScreen(m_window))
                    m_loop.quit();
            });
        }
        return false;
    }

private:
    QWindow* m_window;
    QEventLoop& m_loop;
};
} // namespace

bool WindowGone::onScreen(const QWindow* window) {
    return window && window->isVisible() && window->isExposed();
}

bool WindowGone::wait(QWindow* window, int boundMs) {
    if (!onScreen(window))
        return true;
    QEventLoop loop;
    VanishWatch watch(window, loop);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    loop.exec();
    return !onScreen(window);
}

QImage WindowGone::shownAt(const QRect& area) {
    QScreen* screen = QGuiApplication::screenAt(area.center());
    if (!screen || area.isEmpty())
        return {};
    const QRect local = area.translated(-screen->geometry().topLeft());
    const QPixmap shot = screen->grabWindow(0, local.x(), local.y(), local.width(), local.height());
    return shot.isNull() ? QImage() : shot.toImage().convertToFormat(QImage::Format_RGB32);
}

bool WindowGone::waitRepainted(const QRect& area, const QImage& shown, int boundMs) {
    if (shown.isNull())
        return true;
    QElapsedTimer clock;
    clock.start();
    constexpr int kLookMs = 20;
    // Done when the place shows something else and holds still: a window manager may animate the
    // window away first (openbox draws a shrinking title bar), and the program below paints last.
    QImage last = shown;
    while (clock.elapsed() < boundMs) {
        QEventLoop loop; // our own windows below paint here too
        QTimer::singleShot(kLookMs, &loop, &QEventLoop::quit);
        loop.exec();
        const QImage now = shownAt(area);
        if (now != shown && now == last)
            return true;
        last = now;
    }
    return false;
}
