/*
 * Desktop joins the screen rectangles into one. Places shifts each screen by that rectangle's top
 * left corner, so the picture starts at (0, 0). Ratio and DevicePixels scale logical rectangles to
 * the picture's device pixels.
 */
#include "capture/CaptureScreens.h"

#include <QRectF>

QRect CaptureScreens::Desktop(const QList<QRect>& screens) {
    QRect desktop;
    for (const QRect& s : screens)
        desktop |= s;
    return desktop;
}

QList<QRect> CaptureScreens::Places(const QList<QRect>& screens) {
    const QPoint corner = Desktop(screens).topLeft();
    QList<QRect> places;
    for (const QRect& s : screens)
        places << s.translated(-corner);
    return places;
}

qreal CaptureScreens::Ratio(int pictureWidth, const QRect& desktop) {
    if (desktop.width() <= 0 || pictureWidth <= desktop.width())
        return 1.0;
    // For example, a 2880-pixel picture of a 1920-pixel desktop gives 1.5.
    return qreal(pictureWidth) / desktop.width();
}

QRect CaptureScreens::DevicePixels(const QRect& logical, qreal ratio) {
    return QRectF(QPointF(logical.topLeft()) * ratio, QSizeF(logical.size()) * ratio).toAlignedRect();
}
