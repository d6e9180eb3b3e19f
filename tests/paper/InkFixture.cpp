#include "InkFixture.h"

#include "ExamPage.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// Handwriting: a looping line (a prolate cycloid) along a baseline, its loops of varying height, as
// joined-up writing looks from afar.
QPainterPath handwriting(QPointF start, double length, double height) {
    QPainterPath path(start);
    const double step = height * 0.35;
    const double loops = length / step;
    for (double t = 0; t <= loops * 2 * M_PI; t += 0.25) {
        const double size = height * (0.55 + 0.45 * std::abs(std::sin(t * 0.37)));
        path.lineTo(start.x() + step * t / (2 * M_PI) * 1.0 - size * 0.35 * std::sin(t),
                    start.y() - size * 0.5 * (1 - std::cos(t)));
    }
    return path;
}

QPainterPath tick(QPointF at, double size) {
    QPainterPath path(at + QPointF(-size * 0.5, -size * 0.1));
    path.lineTo(at + QPointF(-size * 0.15, size * 0.35));
    path.quadTo(at + QPointF(size * 0.1, -size * 0.3), at + QPointF(size * 0.6, -size * 0.7));
    return path;
}

QPainterPath cross(QPointF at, double size) {
    QPainterPath path(at + QPointF(-size / 2, -size / 2));
    path.lineTo(at + QPointF(size / 2, size / 2));
    path.moveTo(at + QPointF(size / 2, -size / 2));
    path.lineTo(at + QPointF(-size / 2, size / 2));
    return path;
}

// A point on line `index`: `across` of its width from the left, `down` of its height from the top.
QPointF on(QSize page, int index, double across, double down) {
    const QRect line = ExamPage::lineRect(page, index);
    return QPointF(line.left() + across * line.width(), line.top() + down * line.height());
}
} // namespace

namespace InkFixture {
QList<int> crossedLines() {
    return {0, 2, 3, 5, 7, 8, 9};
}

QImage inked(const QImage& page, QColor teacher, QColor pupil) {
    QImage picture = page.convertToFormat(QImage::Format_RGB32);
    const QSize size = picture.size();
    const double line = ExamPage::lineRect(size, 0).height();
    // Pen widths of a 300 DPI A4 scan (2.5 to 4 pixels), in proportion on other pages.
    const auto pen = [&](QColor colour, double width) {
        QPen p(colour, std::max(2.0, width * size.width() / 2480.0));
        p.setCapStyle(Qt::RoundCap);
        p.setJoinStyle(Qt::RoundJoin);
        return p;
    };
    QColor ballpoint = pupil;
    ballpoint.setAlpha(170);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    // The teacher: a circle round the heading's start, a cross over an answer line, ticks beside and
    // over lines, an underline through the descenders, a score in the margin.
    painter.setPen(pen(teacher, 4));
    painter.drawEllipse(QRectF(on(size, 0, -0.02, 0.1), on(size, 0, 0.12, 0.9)));
    painter.drawPath(cross(on(size, 2, 0.3, 0.5), line * 0.8));
    painter.drawPath(tick(on(size, 1, 0.9, 0.5), line * 0.8));
    painter.drawPath(tick(on(size, 3, 0.2, 0.45), line * 0.9));
    painter.drawPath(tick(on(size, 4, 0.85, 0.5), line * 0.8));
    painter.setPen(pen(teacher, 3));
    painter.drawLine(on(size, 8, 0.0, 0.72), on(size, 8, 0.6, 0.75));
    painter.drawPath(handwriting(on(size, 6, 0.8, 0.8), line * 1.2, line * 0.7));
    painter.drawPath(cross(on(size, 10, 0.95, 0.5), line * 0.6));

    // The pupil: answers written into the blanks and between the lines, a strike-through, an option
    // circled, working in the answer box, in a see-through ballpoint and a solid pen.
    painter.setPen(pen(ballpoint, 2.5));
    painter.drawPath(handwriting(on(size, 7, 0.38, 0.7), line * 1.4, line * 0.6));
    painter.drawPath(handwriting(on(size, 9, 0.45, 0.75), line * 1.2, line * 0.6));
    painter.drawPath(handwriting(on(size, 11, 0.1, 1.1), line * 6, line * 0.45));
    painter.drawLine(on(size, 5, 0.05, 0.52), on(size, 5, 0.35, 0.48));
    painter.setPen(pen(pupil, 3));
    painter.drawEllipse(QRectF(on(size, 2, 0.3, 0.05), on(size, 2, 0.42, 0.95)));
    painter.drawPath(handwriting(on(size, 8, 0.62, 0.7), line * 1.5, line * 0.6));
    painter.drawPath(handwriting(on(size, 14, 0.05, 1.5), line * 8, line * 0.6));
    painter.drawPath(handwriting(on(size, 14, 0.05, 2.5), line * 5, line * 0.6));
    return picture;
}
} // namespace InkFixture
