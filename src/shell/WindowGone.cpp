#include "shell/WindowGone.h"

#include <QEvent>
#include <QEventLoop>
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
