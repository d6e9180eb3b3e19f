#pragma once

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
};
