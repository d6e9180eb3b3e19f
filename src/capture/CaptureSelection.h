#pragma once

#include <QPoint>
#include <QRect>

// The rectangle a pupil cuts out of the frozen screen, and how the mouse and the arrow keys change
// it: a drag outside starts a new one, a drag inside moves it, a drag on a handle or an edge
// resizes it. It always stays within the picture. Coordinates are the capture window's pixels.
class CaptureSelection {
public:
    // What lies under a point: the eight handles clockwise from the top left corner, the inside,
    // or nothing of the selection.
    enum class Part { Outside, Inside, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };
    // How far from a corner or an edge a press still takes it.
    static constexpr int Grip = 6;

    explicit CaptureSelection(const QRect& bounds = QRect()) : m_bounds(bounds) {}

    void setBounds(const QRect& bounds);
    QRect bounds() const { return m_bounds; }
    QRect rect() const { return m_rect; }
    bool isEmpty() const { return m_rect.isEmpty(); }
    void setRect(const QRect& rect);
    void clear();

    Part partAt(QPoint point) const;
    // The centres of the eight handles, in the order of Part from TopLeft.
    static QPoint handleCentre(const QRect& rect, Part part);

    // A drag: press, any number of moves, release. Returns whether the selection changed.
    void press(QPoint point);
    bool moveTo(QPoint point);
    void release();
    bool dragging() const { return m_drag != Part::Outside || m_newSelection; }
    // What the running drag does (Outside for a new selection); Outside when there is none.
    Part dragPart() const { return m_drag; }

    // Arrow keys: move by (dx, dy), or move the right and bottom edges by (dx, dy).
    bool nudge(int dx, int dy);
    bool resizeBy(int dx, int dy);

private:
    QRect clamped(const QRect& rect) const;
    QRect moved(const QRect& rect, QPoint delta) const;
    QRect m_bounds;
    QRect m_rect;
    Part m_drag = Part::Outside;
    bool m_newSelection = false;
    bool m_drawn = false; // the new selection's drag has left the press point
    QPoint m_pressPoint;
    QRect m_pressRect;
};
