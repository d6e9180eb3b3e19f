/*
 * Keeps one selection rectangle inside optional bounds and changes it through drags and keys.
 * press records the point, the rectangle and the part under the pointer. Each moveTo then works
 * from that saved state, not from the previous move: it draws a new rectangle from the press
 * point, moves the saved rectangle, or shifts the edges the part names. release ends the drag.
 * Every change passes through clamped, so the rectangle is cut to the bounds, and one lying wholly
 * outside becomes a null rectangle. An invalid bounds rectangle sets no limit.
 */
#include "capture/CaptureSelection.h"

#include <algorithm>
#include <cstdlib>

namespace {
using Part = CaptureSelection::Part;

// The rectangle with both points as corners, whichever way round they are given (QRect's
// normalized() would leave a pixel out of a rectangle given backwards).
QRect between(QPoint a, QPoint b) {
    // Built from two corner points, so both points stay inside: (5, 5) and (2, 3) give left 2, top
    // 3, right 5, bottom 5, a 4×3 rectangle.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

// With Grip 6, 10 and 16 are near each other, while 10 and 17 are not.
bool near(int a, int b) {
    return std::abs(a - b) <= CaptureSelection::Grip;
}

// Which edges a part drags: left, top, right, bottom.
struct Edges {
    bool left, top, right, bottom;
};
Edges edgesOf(Part part) {
    switch (part) {
    case Part::TopLeft:
        return {true, true, false, false};
    case Part::Top:
        return {false, true, false, false};
    case Part::TopRight:
        return {false, true, true, false};
    case Part::Right:
        return {false, false, true, false};
    case Part::BottomRight:
        return {false, false, true, true};
    case Part::Bottom:
        return {false, false, false, true};
    case Part::BottomLeft:
        return {true, false, false, true};
    case Part::Left:
        return {true, false, false, false};
    // Inside and Outside drag no edge.
    default:
        return {false, false, false, false};
    }
}
} // namespace

void CaptureSelection::setBounds(const QRect& bounds) {
    m_bounds = bounds;
    // A selection that already exists is cut to the new bounds at once.
    m_rect = clamped(m_rect);
}

void CaptureSelection::setRect(const QRect& rect) {
    // A rectangle with a negative width or height is rebuilt from its two corners, and any result
    // is clamped.
    m_rect =
        clamped(rect.width() < 0 || rect.height() < 0 ? between(rect.topLeft(), rect.bottomRight()) : rect);
}

void CaptureSelection::clear() {
    m_rect = QRect();
    m_drag = Part::Outside;
    m_newSelection = false;
}

QRect CaptureSelection::clamped(const QRect& rect) const {
    if (!m_bounds.isValid())
        return rect;
    const QRect inside = rect.intersected(m_bounds);
    // A rectangle wholly outside gives a null QRect, so isEmpty holds and partAt reports Outside.
    return inside.isEmpty() ? QRect() : inside;
}

QPoint CaptureSelection::handleCentre(const QRect& r, Part part) {
    // Integer halves: left 10 with width 21 gives cx 20.
    const int cx = r.left() + r.width() / 2;
    const int cy = r.top() + r.height() / 2;
    switch (part) {
    case Part::TopLeft:
        return r.topLeft();
    case Part::Top:
        return {cx, r.top()};
    case Part::TopRight:
        return r.topRight();
    case Part::Right:
        return {r.right(), cy};
    case Part::BottomRight:
        return r.bottomRight();
    case Part::Bottom:
        return {cx, r.bottom()};
    case Part::BottomLeft:
        return r.bottomLeft();
    case Part::Left:
        return {r.left(), cy};
    default:
        return r.center();
    }
}

Part CaptureSelection::partAt(QPoint p) const {
    // With no selection every press falls Outside, which starts a new selection.
    if (m_rect.isEmpty())
        return Part::Outside;
    const QRect& r = m_rect;
    // The corners win over the edges, the edges over the inside, so that a small selection can
    // still be resized.
    for (Part corner : {Part::TopLeft, Part::TopRight, Part::BottomRight, Part::BottomLeft}) {
        const QPoint c = handleCentre(r, corner);
        if (near(p.x(), c.x()) && near(p.y(), c.y()))
            return corner;
    }
    // A press counts on an edge only within that edge's span; beyond it, only the corner test
    // above applies.
    const bool alongX = p.x() >= r.left() && p.x() <= r.right();
    const bool alongY = p.y() >= r.top() && p.y() <= r.bottom();
    if (alongX && near(p.y(), r.top()))
        return Part::Top;
    if (alongX && near(p.y(), r.bottom()))
        return Part::Bottom;
    if (alongY && near(p.x(), r.left()))
        return Part::Left;
    if (alongY && near(p.x(), r.right()))
        return Part::Right;
    return r.contains(p) ? Part::Inside : Part::Outside;
}

void CaptureSelection::press(QPoint point) {
    m_pressPoint = point;
    m_pressRect = m_rect;
    m_drag = partAt(point);
    // Only a press Outside starts a new selection, and m_drawn is reset so a plain click can leave
    // the old one in place.
    m_newSelection = m_drag == Part::Outside;
    m_drawn = false;
}

bool CaptureSelection::moveTo(QPoint point) {
    if (!dragging())
        return false;
    const QRect before = m_rect;
    if (m_newSelection) {
        // A click without a drag keeps the selection there is.
        if (point == m_pressPoint && !m_drawn)
            return false;
        m_drawn = true;
        // Both corners belong to the selection, as the pixels under the pointer do.
        m_rect = clamped(between(m_pressPoint, point));
    } else if (m_drag == Part::Inside) {
        // Moves by the whole offset from the press, so a rectangle held at the bounds follows the
        // pointer again once it comes back.
        m_rect = moved(m_pressRect, point - m_pressPoint);
    } else {
        const Edges e = edgesOf(m_drag);
        const QPoint d = point - m_pressPoint;
        // For example, dragging Right by (30, 5) from left 10, right 50 gives right 80; top and
        // bottom stay, since Right moves no horizontal edge.
        int left = m_pressRect.left(), top = m_pressRect.top();
        int right = m_pressRect.right(), bottom = m_pressRect.bottom();
        if (e.left)
            left += d.x();
        if (e.right)
            right += d.x();
        if (e.top)
            top += d.y();
        if (e.bottom)
            bottom += d.y();
        // Dragged past the opposite edge, the selection turns over instead of vanishing.
        m_rect = clamped(between(QPoint(left, top), QPoint(right, bottom)));
    }
    // The caller learns whether anything changed and can skip repainting when nothing did.
    return m_rect != before;
}

void CaptureSelection::release() {
    m_drag = Part::Outside;
    m_newSelection = false;
}

// With bounds 0 to 99 and width 20, a move to left 95 is held at 99 - 20 + 1 = 80. The std::max
// keeps the clamp's upper limit at or above the lower one when the rectangle is wider than the
// bounds; clamped then cuts it.
QRect CaptureSelection::moved(const QRect& rect, QPoint delta) const {
    QRect r = rect.translated(delta);
    if (!m_bounds.isValid())
        return r;
    // Kept whole at the screen's edge rather than cut.
    r.moveLeft(
        std::clamp(r.left(), m_bounds.left(), std::max(m_bounds.left(), m_bounds.right() - r.width() + 1)));
    r.moveTop(
        std::clamp(r.top(), m_bounds.top(), std::max(m_bounds.top(), m_bounds.bottom() - r.height() + 1)));
    return clamped(r);
}

bool CaptureSelection::nudge(int dx, int dy) {
    // Keys do nothing while a drag runs or while no selection exists.
    if (m_rect.isEmpty() || dragging())
        return false;
    const QRect before = m_rect;
    m_rect = moved(m_rect, {dx, dy});
    return m_rect != before;
}

bool CaptureSelection::resizeBy(int dx, int dy) {
    if (m_rect.isEmpty() || dragging())
        return false;
    const QRect before = m_rect;
    // The top left corner stays fixed, and each side is kept at least 1, so width 3 with dx -5
    // gives width 1 rather than an empty or turned-over rectangle.
    const QRect grown(m_rect.topLeft(),
                      QSize(std::max(1, m_rect.width() + dx), std::max(1, m_rect.height() + dy)));
    m_rect = clamped(grown);
    return m_rect != before;
}
