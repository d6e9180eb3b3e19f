/*
 * Draws a ruler in document pixels for one axis of the page view. The owner passes the view's
 * offset, zoom, page length, margins and page count through setGeometryOfPages, which stores them
 * and schedules a repaint. paintEvent then maps each document position to widget pixels through
 * toRuler. A horizontal ruler always shows one page, while a vertical one shows every page in turn
 * with its own numbering.
 */
#include "platform/richedit/PageRuler.h"

#include <QPainter>
#include <cmath>

namespace {
// Fixed breadth of the ruler across its length, in widget pixels; tick lengths are fractions of
// it.
constexpr int Thickness = 22;
}

PageRuler::PageRuler(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_orientation(orientation) {
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness);
    else
        setFixedWidth(Thickness);
}

void PageRuler::setGeometryOfPages(double origin, double zoom, double pageLength, double marginStart,
                                   double marginEnd, int pageCount) {
    m_origin = origin;
    // A zero or negative zoom falls back to 1, so toRuler never collapses every position onto the
    // origin.
    m_zoom = zoom > 0 ? zoom : 1;
    m_pageLength = pageLength;
    m_marginStart = marginStart;
    m_marginEnd = marginEnd;
    // Horizontally only one page width is measured, whatever the count; vertically at least one
    // page is drawn.
    m_pageCount = m_orientation == Qt::Horizontal ? 1 : std::max(1, pageCount);
    update();
}

QSize PageRuler::sizeHint() const {
    return m_orientation == Qt::Horizontal ? QSize(200, Thickness) : QSize(Thickness, 200);
}

void PageRuler::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    const double length = horizontal ? width() : height();
    p.fillRect(rect(), palette().color(QPalette::Window));
    // Returns a rectangle across the ruler between two positions along it.
    const auto band = [&](double from, double to) {
        return horizontal ? QRectF(from, 0, to - from, height()) : QRectF(0, from, width(), to - from);
    };
    QFont small = font();
    small.setPixelSize(9);
    p.setFont(small);
    if (m_pageLength <= 0)
        return;
    // Fewer ticks when zoomed far out, so that they stay apart.
    const int step = m_zoom >= 0.5 ? 10 : 50;
    for (int page = 0; page < m_pageCount; ++page) {
        // Example: origin 30, zoom 0.5 and page length 1123 put page 1 from 591.5 to 1153 on the
        // ruler.
        const double start = toRuler(page * m_pageLength);
        const double end = toRuler((page + 1) * m_pageLength);
        if (end < 0 || start > length)
            continue;
        p.fillRect(band(start, end), QColor(200, 200, 200));
        p.fillRect(band(toRuler(page * m_pageLength + m_marginStart),
                        toRuler((page + 1) * m_pageLength - m_marginEnd)),
                   Qt::white);
        p.setPen(QColor(60, 60, 60));
        for (int px = 0; px <= int(m_pageLength); px += step) {
            const double at = toRuler(page * m_pageLength + px);
            if (at < 0 || at > length)
                continue;
            // Multiples of 100 get 60% of the thickness (13.2 px), multiples of 50 get 40% (8.8
            // px), the rest 20%.
            const double tick =
                px % 100 == 0 ? Thickness * 0.6 : (px % 50 == 0 ? Thickness * 0.4 : Thickness * 0.2);
            if (horizontal)
                p.drawLine(QPointF(at, Thickness - tick), QPointF(at, Thickness));
            else
                p.drawLine(QPointF(Thickness - tick, at), QPointF(Thickness, at));
            // px counts from the page's own start, so each page's labels begin again at 100, and 0
            // is left unlabelled.
            if (px % 100 == 0 && px > 0) {
                const QString label = QString::number(px);
                if (horizontal) {
                    p.drawText(QPointF(at + 2, 9), label);
                } else {
                    p.save();
                    p.translate(9, at + 2);
                    p.rotate(90);
                    p.drawText(QPointF(0, 0), label);
                    p.restore();
                }
            }
        }
    }
}
