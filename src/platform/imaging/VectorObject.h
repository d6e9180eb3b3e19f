#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

class QPainter;
class QMimeData;

// One vector object floating above an image's layers: a line, a line with label (arrow), a
// polyline, a box or a text box. Coordinates are image (layer 0) pixels.
class VectorObject {
public:
    enum class Kind { Line, LabelLine, Polyline, Box, Text };
    enum class EndShape { None, OutArrow };

    // Pen, brush, font and end shape: what the next object a user places takes over.
    struct Style {
        QColor penColor = Qt::black;
        Qt::PenStyle penStyle = Qt::SolidLine;
        int penWidth = 1;
        QColor brushColor = Qt::white;
        Qt::BrushStyle brushStyle = Qt::NoBrush;
        QFont font;
        QColor fontColor = Qt::black;
        EndShape endShape = EndShape::None;
        bool boxHighlight = false;
        bool operator==(const Style&) const = default;
    };

    int handle = -1;
    Kind kind = Kind::Line;
    Style style;
    // Line and label line: start and end; polyline: every point; box and text: two corners.
    QPolygonF points;
    QString text;

    QRectF bounds() const;        // geometric bounds (the pen not included)
    QRectF paintedBounds() const; // including pen and arrowhead
    void translate(const QPointF& delta) { points.translate(delta); }
    // Maps the points from the current bounds onto newBounds (resizing by a handle).
    void setBounds(const QRectF& newBounds);
    bool hitTest(const QPointF& p, qreal tolerance) const;
    // Draws the object; the painter's coordinates are image pixels.
    void paint(QPainter& painter) const;

    // Font sizes are points at 96 DPI whatever the target's resolution, so a text box looks the same
    // on screen and in the flattened picture.
    static QFont pixelFont(const QFont& font);

    // Objects on the clipboard, in a MIME type of our own.
    static const QString MimeType;
    static QMimeData* toMimeData(const QList<VectorObject>& objects);
    static QList<VectorObject> fromMimeData(const QMimeData* mime);
};
