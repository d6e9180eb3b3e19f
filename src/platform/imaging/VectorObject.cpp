/*
 * Gives a vector object its geometry, hit testing, painting and clipboard form. Bounds come from
 * the points alone, and paintedBounds widens them by half the pen, one pixel and, for an outward
 * arrow, the arrowhead length that paint also uses. Painting switches on the kind and wraps every
 * painter change in save and restore. The clipboard form is a QDataStream at a fixed version, led
 * by a magic number and a count; reading it clamps the enum and width fields into range.
 */
#include "platform/imaging/VectorObject.h"

#include <QDataStream>
#include <QIODevice>
#include <QLineF>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <cmath>

const QString VectorObject::MimeType = QStringLiteral("application/x-quiredesk-vector-objects");

namespace {

// Arrowhead size follows the pen width so thick arrows stay readable.
QPolygonF arrowHead(const QLineF& line, int penWidth) {
    // Example: pen width 1 gives length 10 and half width 4; pen width 5 gives 20 and 10. The same
    // length formula appears in paintedBounds and in the shaft shortening in paint, so all three
    // must change together.
    const qreal len = std::max<qreal>(10.0, 4.0 * penWidth);
    const qreal halfWidth = std::max<qreal>(4.0, 2.0 * penWidth);
    // A zero-length line has no direction; the empty polygon makes paint draw neither a head nor a
    // shortened shaft.
    if (line.length() < 1e-6)
        return {};
    const QPointF tip = line.p2();
    const QPointF dir = (line.p2() - line.p1()) / line.length();
    const QPointF normal(-dir.y(), dir.x());
    // The base lies len back from the tip along the line, and the two outer corners sit halfWidth
    // to either side of it along the normal.
    const QPointF base = tip - dir * len;
    return QPolygonF({tip, base + normal * halfWidth, base - normal * halfWidth});
}

QPen objectPen(const VectorObject::Style& s) {
    if (s.penStyle == Qt::NoPen)
        return QPen(Qt::NoPen);
    // The width is at least 1 even when the style holds 0 or less.
    QPen pen(s.penColor, std::max(1, s.penWidth), s.penStyle, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

} // namespace

QRectF VectorObject::bounds() const {
    // Box and text objects keep two corners in any order; the bounding rectangle of the points
    // covers them either way.
    return points.boundingRect().normalized();
}

QRectF VectorObject::paintedBounds() const {
    // Example: pen width 4 with an outward arrow grows each side by 2 + 1 + 16 = 19 pixels;
    // without the arrow, by 3.
    const qreal grow =
        std::max<qreal>(style.penWidth, 1) / 2.0 + 1.0 +
        (style.endShape == EndShape::OutArrow ? std::max<qreal>(10.0, 4.0 * style.penWidth) : 0);
    return bounds().adjusted(-grow, -grow, grow, grow);
}

void VectorObject::setBounds(const QRectF& newBounds) {
    const QRectF old = bounds();
    // A zero width or height cannot be scaled from, so the factor stays 1 and every point on that
    // axis lands on the new left or top edge.
    const qreal sx = old.width() > 0 ? newBounds.width() / old.width() : 1.0;
    const qreal sy = old.height() > 0 ? newBounds.height() / old.height() : 1.0;
    for (QPointF& p : points) {
        // Each point keeps its relative place: x at old.left() + 30 in a box 60 wide becomes
        // newBounds.left() + 15 when the new width is 30.
        p.setX(newBounds.left() + (old.width() > 0 ? (p.x() - old.left()) * sx : 0));
        p.setY(newBounds.top() + (old.height() > 0 ? (p.y() - old.top()) * sy : 0));
    }
}

bool VectorObject::hitTest(const QPointF& p, qreal tolerance) const {
    switch (kind) {
    case Kind::Box:
    case Kind::Text:
        // Box and text are hit anywhere inside their rectangle grown by the tolerance, not only on
        // the outline.
        return bounds().adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p);
    case Kind::Line:
    case Kind::LabelLine:
    case Kind::Polyline: {
        QPainterPath path;
        if (points.isEmpty())
            return false;
        path.addPolygon(points);
        QPainterPathStroker stroker;
        // The stroke spans the pen plus the tolerance on both sides: pen 2 with tolerance 3 gives
        // width 8, so points up to 4 pixels from the path count.
        stroker.setWidth(std::max<qreal>(style.penWidth, 1) + 2 * tolerance);
        return stroker.createStroke(path).contains(p);
    }
    }
    return false;
}

QFont VectorObject::pixelFont(const QFont& font) {
    QFont f = font;
    // pointSizeF is -1 for a font sized in pixels, which then falls back to 12 points. Example: 12
    // pt × 96 / 72 = 16 pixels; anything rounding to 0 becomes 1.
    const qreal pt = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
    f.setPixelSize(std::max(1, int(std::lround(pt * 96.0 / 72.0))));
    return f;
}

void VectorObject::paint(QPainter& painter) const {
    // Each case sets its own pen, brush or font; restore keeps them from leaking into the caller's
    // painter.
    painter.save();
    switch (kind) {
    case Kind::Line:
        painter.setPen(objectPen(style));
        if (points.size() >= 2)
            painter.drawLine(points[0], points[1]);
        break;
    case Kind::LabelLine: {
        if (points.size() < 2)
            break;
        const QLineF line(points[0], points[1]);
        const QPolygonF head =
            style.endShape == EndShape::OutArrow ? arrowHead(line, style.penWidth) : QPolygonF();
        painter.setPen(objectPen(style));
        // The shaft stops inside the head so a thick pen does not poke out of its tip.
        QLineF shaft = line;
        // Example: pen width 6 gives a head 24 long, so the shaft ends 12 pixels before the tip,
        // halfway into the head.
        if (!head.isEmpty())
            shaft.setLength(
                std::max<qreal>(0.0, line.length() - std::max<qreal>(10.0, 4.0 * style.penWidth) / 2));
        painter.drawLine(shaft);
        if (!head.isEmpty()) {
            painter.setPen(Qt::NoPen);
            // The head is filled with the brush colour even when the style has no brush, taking a
            // solid pattern then.
            painter.setBrush(QBrush(style.brushColor,
                                    style.brushStyle == Qt::NoBrush ? Qt::SolidPattern : style.brushStyle));
            painter.drawPolygon(head);
        }
        if (!text.isEmpty()) {
            painter.setFont(pixelFont(style.font));
            painter.setPen(style.fontColor);
            // The label sits just right of and above the start point, at the end away from the
            // arrowhead.
            painter.drawText(points[0] + QPointF(4, -4), text);
        }
        break;
    }
    case Kind::Polyline:
        painter.setPen(objectPen(style));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
        break;
    case Kind::Box:
        painter.setPen(objectPen(style));
        painter.setBrush(QBrush(style.brushColor, style.brushStyle));
        painter.drawRect(bounds());
        break;
    case Kind::Text: {
        const QRectF r = bounds();
        painter.setPen(objectPen(style));
        painter.setBrush(QBrush(style.brushColor, style.brushStyle));
        // Frame and fill come first so the text lands on top, wrapped at the box width from its
        // top left.
        painter.drawRect(r);
        painter.setFont(pixelFont(style.font));
        painter.setPen(style.fontColor);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
        break;
    }
    }
    painter.restore();
}

namespace {
constexpr quint32 MimeMagic = 0x51564f31; // "QVO1"

QDataStream& operator<<(QDataStream& s, const VectorObject& o) {
    // The field order is the format: operator>> must read the same fields in the same order, and
    // the handle is not written.
    s << qint32(o.kind) << o.style.penColor << qint32(o.style.penStyle) << qint32(o.style.penWidth)
      << o.style.brushColor << qint32(o.style.brushStyle) << o.style.font << o.style.fontColor
      << qint32(o.style.endShape) << o.style.boxHighlight << o.points << o.text;
    return s;
}

QDataStream& operator>>(QDataStream& s, VectorObject& o) {
    qint32 kind = 0, penStyle = 0, penWidth = 0, brushStyle = 0, endShape = 0;
    s >> kind >> o.style.penColor >> penStyle >> penWidth >> o.style.brushColor >> brushStyle >>
        o.style.font >> o.style.fontColor >> endShape >> o.style.boxHighlight >> o.points >> o.text;
    // Out-of-range numbers are clamped, not rejected: a kind of 9 becomes Text, a width of 0
    // becomes 1, and any end shape other than 1 becomes None.
    o.kind = VectorObject::Kind(std::clamp<qint32>(kind, 0, qint32(VectorObject::Kind::Text)));
    o.style.penStyle = Qt::PenStyle(std::clamp<qint32>(penStyle, 0, Qt::DashDotDotLine));
    o.style.penWidth = std::clamp<qint32>(penWidth, 1, 1000);
    o.style.brushStyle = Qt::BrushStyle(std::clamp<qint32>(brushStyle, 0, Qt::DiagCrossPattern));
    o.style.endShape = endShape == 1 ? VectorObject::EndShape::OutArrow : VectorObject::EndShape::None;
    return s;
}
} // namespace

QMimeData* VectorObject::toMimeData(const QList<VectorObject>& objects) {
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    // The fixed stream version lets writer and reader agree on how QColor, QFont and QPolygonF are
    // encoded.
    s.setVersion(QDataStream::Qt_6_4);
    s << MimeMagic << qint32(objects.size());
    for (const VectorObject& o : objects)
        s << o;
    // The QMimeData is created here with no parent and handed to the caller.
    auto* mime = new QMimeData;
    mime->setData(MimeType, bytes);
    return mime;
}

QList<VectorObject> VectorObject::fromMimeData(const QMimeData* mime) {
    QList<VectorObject> result;
    if (!mime || !mime->hasFormat(MimeType))
        return result;
    const QByteArray bytes = mime->data(MimeType);
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    qint32 count = 0;
    s >> magic >> count;
    // A wrong magic number, a negative count or more than 100000 objects gives an empty list
    // before any object is read.
    if (magic != MimeMagic || count < 0 || count > 100000)
        return result;
    // Reading stops at the first stream error, so truncated data yields only the objects read in
    // full; each keeps the default handle -1, since none is stored.
    for (qint32 i = 0; i < count && s.status() == QDataStream::Ok; ++i) {
        VectorObject o;
        s >> o;
        if (s.status() == QDataStream::Ok)
            result.append(o);
    }
    return result;
}
