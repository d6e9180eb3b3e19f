#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class CaptureNotice;

// Our own windows off the screen while a picture of it is taken: the word on the last capture
// closes, the alerts hide until the capture is over, and the main window is minimised when the
// pupil wants it so. The constructor returns once the screen shows none of them any more (or the
// bound has passed): the window system has taken them away and the programs below have painted
// their places again.
class OwnWindowsAway {
public:
    // `minimize`, when given, takes `mainWindow` off the screen.
    OwnWindowsAway(QWidget* mainWindow, const std::function<void()>& minimize, CaptureNotice* notice,
                   int boundMs);
    // The alerts still open come back.
    ~OwnWindowsAway();
    OwnWindowsAway(const OwnWindowsAway&) = delete;
    OwnWindowsAway& operator=(const OwnWindowsAway&) = delete;

private:
    QList<QPointer<QWidget>> m_hidden;
};
