/*
 * Draws the 16 × 16 check-box pictures of the small image list at run time and hands them out by
 * index. CheckAll gets the empty box and UncheckAll the ticked one.
 */
#include "core/SmallImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {
// A check box outline; with a tick when ticked. Drawn here so the program ships no foreign artwork.
QPixmap drawCheckBox(bool ticked) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x40, 0x58, 0x78), 1.2));
    p.setBrush(ticked ? QColor(0xd8, 0xea, 0xfb) : QColor(Qt::white));
    // Inset by 1.5 so the 1.2 pen stays inside the 16 × 16 pixmap.
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    if (ticked) {
        QPainterPath tick;
        tick.moveTo(4, 8.5);
        tick.lineTo(7, 11.5);
        tick.lineTo(12.5, 4.5);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x10, 0x70, 0x30), 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }
    return pm;
}
} // namespace

QIcon SmallImage(int index) {
    switch (index) {
    case SmallImages::CheckAll:
        return QIcon(drawCheckBox(false));
    case SmallImages::UncheckAll:
        return QIcon(drawCheckBox(true));
    // Any other index gives a null icon.
    default:
        return {};
    }
}
