#include "shell/OwnWindowsAway.h"

#include "shell/AlertWindow.h"
#include "shell/CaptureNotice.h"
#include "shell/WindowGone.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

namespace {
// A place on the screen one of our windows leaves, with what it showed there.
struct Leaving {
    QRect area;
    QImage shown;
};

Leaving leaving(const QWidget* window) {
    const QRect area = window->frameGeometry();
    return {area, WindowGone::shownAt(area)};
}
} // namespace

OwnWindowsAway::OwnWindowsAway(QWidget* mainWindow, const std::function<void()>& minimize,
                               CaptureNotice* notice, int boundMs) {
    QElapsedTimer clock;
    clock.start();
    QList<Leaving> places;
    if (notice && notice->isVisible()) {
        places << leaving(notice);
        notice->close(); // a new capture's word replaces it anyway
    }
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* alert = qobject_cast<AlertWindow*>(window); alert && alert->isVisible()) {
            places << leaving(alert);
            alert->hide();
            m_hidden << alert;
        }
    if (minimize) {
        // A window already minimised or never shown costs no wait.
        QWindow* handle = mainWindow ? mainWindow->windowHandle() : nullptr;
        const bool wasOnScreen = WindowGone::onScreen(handle);
        if (wasOnScreen)
            places << leaving(mainWindow);
        minimize();
        if (wasOnScreen)
            WindowGone::wait(handle, boundMs);
    }
    // The window system has done what we asked before it answers this.
    QGuiApplication::sync();
    for (const Leaving& place : places)
        WindowGone::waitRepainted(place.area, place.shown, std::max<int>(0, boundMs - clock.elapsed()));
}

OwnWindowsAway::~OwnWindowsAway() {
    for (const QPointer<QWidget>& window : m_hidden)
        if (window)
            window->show();
}
