#pragma once

#include <QDBusConnection>
#include <QImage>
#include <QString>

// A picture of the whole screen from the desktop portal (org.freedesktop.portal.Screenshot), the
// only way to see the screen on Wayland. Non-interactive: the portal takes the picture at once and
// our own capture window lets the pupil cut from it.
class ScreenshotPortal {
public:
    explicit ScreenshotPortal(QDBusConnection bus = QDBusConnection::sessionBus());

    // The picture, or a null image with `error` saying why (no portal, refused, unreadable file).
    QImage take(int timeoutMs, QString* error = nullptr);

private:
    QDBusConnection m_bus;
};
