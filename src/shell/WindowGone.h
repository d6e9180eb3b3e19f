#pragma once

#include <QImage>
#include <QRect>

class QWindow;

// Waits, with the event loop running, until a window that is leaving the screen (minimised or
// hidden) is really off it: the window system has unmapped it, so a picture of the screen taken
// now cannot show it. A window already off the screen costs no wait at all.
class WindowGone {
public:
    // Whether the window is off the screen; false when `boundMs` passed first.
    static bool wait(QWindow* window, int boundMs);
    // Whether the window shows on the screen now.
    static bool onScreen(const QWindow* window);

    // What the screen shows in `area` (desktop coordinates) now; a null image where no program may
    // read the screen (Wayland), or outside every screen.
    static QImage shownAt(const QRect& area);
    // Waits, with the event loop running, until the screen in `area` shows something else than
    // `shown`, what one of our windows showed there, and holds still: on X11 the program below
    // paints the place again only some time after our window has gone. True at once for a null
    // `shown`; false when `boundMs` passed first.
    static bool waitRepainted(const QRect& area, const QImage& shown, int boundMs);
};
