#pragma once

#include <QProcessEnvironment>
#include <QString>

// Names of the local sockets and lock files that must be per user and per display session: a
// user logged in on an X11 desktop and on a Wayland desktop at once gets a viewer and a running
// quiredesk in each, never one answering the other's screen.
class DisplaySession {
public:
    // A short plain tag for the display the programs show on: "wl-…" from WAYLAND_DISPLAY (which
    // wins, since a Wayland session also sets DISPLAY for its X11 clients), else "x11-…" from
    // DISPLAY without its screen number, else "nodisplay".
    static QString tag(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    // "<prefix>-<user id>-<tag>", usable as a QLocalServer name and as a file name.
    static QString localName(const QString& prefix,
                             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
};
