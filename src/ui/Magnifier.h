#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

class QImage;
class QPainter;

// The pixels of a picture around the pointer, enlarged in a square beside it, with the pixel under
// the pointer framed: what a drag that must hit a pixel (a capture's edge, a page's corner) shows.
class Magnifier {
public:
    static constexpr int Cells = 15; // pixels of the picture shown across
    static constexpr int Zoom = 8;   // screen pixels per picture pixel

    // Draws it next to `pointer` (in the painter's coordinates), kept inside `bounds`; `centre` is
    // the picture's pixel under the pointer.
    static void draw(QPainter& painter, const QImage& picture, QPoint centre, QPoint pointer,
                     const QRect& bounds, const QColor& frame);
};
