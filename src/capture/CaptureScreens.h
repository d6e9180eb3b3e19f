#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where each screen lies in one picture of the whole desktop, as X11's grab composes it and the
// desktop portal hands it over: the screens at their places, the picture's top left corner at the
// desktop's. Logical pixels unless named device pixels.
class CaptureScreens {
public:
    // The rectangle around every screen.
    static QRect Desktop(const QList<QRect>& screens);
    // Each screen's rectangle in the picture, in the order given.
    static QList<QRect> Places(const QList<QRect>& screens);
    // Device pixels per logical pixel of a picture of the desktop that is `pictureWidth` device
    // pixels wide (a scaled desktop's portal picture is larger than its logical size); never below 1.
    static qreal Ratio(int pictureWidth, const QRect& desktop);
    // The device pixels of a logical rectangle of the picture.
    static QRect DevicePixels(const QRect& logical, qreal ratio);
};
