#include "ui/Magnifier.h"

#include <QImage>
#include <QPainter>

void Magnifier::draw(QPainter& painter, const QImage& picture, QPoint centre, QPoint pointer,
                     const QRect& bounds, const QColor& frame) {
    const QRect source(centre - QPoint(Cells / 2, Cells / 2), QSize(Cells, Cells));
    const int side = Cells * Zoom;
    // Below and right of the pointer, or on the other side where that leaves the bounds.
    QRect loupe(pointer + QPoint(24, 24), QSize(side, side));
    if (loupe.right() > bounds.right())
        loupe.moveRight(pointer.x() - 24);
    if (loupe.bottom() > bounds.bottom())
        loupe.moveBottom(pointer.y() - 24);
    painter.save();
    painter.fillRect(loupe, Qt::black);
    // Each picture pixel a square of its own: no smoothing between them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(loupe, picture.copy(source));
    const QRect cell(loupe.topLeft() + QPoint(Cells / 2, Cells / 2) * Zoom, QSize(Zoom, Zoom));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(frame, 1));
    painter.drawRect(cell);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(loupe);
    painter.restore();
}
