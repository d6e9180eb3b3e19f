/*
 * Keeps a base picture and an optional layer with an angle and offset. startFreeRotation moves the
 * committed picture into the layer over a white base; rotateLayerBy and moveLayerBy change only
 * angle and offset. flattened and merge paint the layer into the base through layerTransform.
 */
#include "viewer/ViewerImage.h"

#include <QPainter>
#include <QtMath>

void ViewerImage::setImage(const QImage& image) {
    clear();
    m_base = image;
}

void ViewerImage::clear() {
    m_base = QImage();
    m_layer = QImage();
    m_angle = 0;
    m_offset = QPointF();
}

QTransform ViewerImage::layerTransform() const {
    QTransform transform;
    transform.translate(m_base.width() / 2.0 + m_offset.x(), m_base.height() / 2.0 + m_offset.y());
    transform.rotate(m_angle);
    // Applied to a point in reverse order: the layer's centre goes to the origin, is turned, then
    // lands on the base's centre plus the offset.
    transform.translate(-m_layer.width() / 2.0, -m_layer.height() / 2.0);
    return transform;
}

void ViewerImage::startFreeRotation() {
    if (isEmpty())
        return;
    const QImage committed = flattened();
    QImage blank(committed.size(), QImage::Format_ARGB32_Premultiplied);
    // Areas the turned layer no longer covers show white.
    blank.fill(Qt::white);
    m_base = blank;
    m_layer = committed;
    m_angle = 0;
    m_offset = QPointF();
}

void ViewerImage::rotateLayerBy(double degrees) {
    if (!hasLayer())
        return;
    // Keeps the angle within [-180, 180]: 170 plus 20 gives -170.
    m_angle = std::remainder(m_angle + degrees, 360.0);
}

void ViewerImage::moveLayerBy(QPointF delta) {
    if (hasLayer())
        m_offset += delta;
}

void ViewerImage::rotateQuarter(bool counterClockwise) {
    QImage& target = hasLayer() ? m_layer : m_base;
    if (!target.isNull())
        target = target.transformed(QTransform().rotate(counterClockwise ? -90 : 90));
}

QImage ViewerImage::flattened() const {
    if (!hasLayer())
        return m_base;
    QImage canvas = m_base.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(layerTransform());
    painter.drawImage(0, 0, m_layer);
    return canvas;
}

void ViewerImage::merge() {
    if (!hasLayer())
        return;
    m_base = flattened();
    m_layer = QImage();
    m_angle = 0;
    m_offset = QPointF();
}

double ViewerImage::DragAngle(QPointF centre, QPointF from, QPointF to) {
    const QPointF a = from - centre;
    const QPointF b = to - centre;
    if (a.isNull() || b.isNull())
        return 0;
    double degrees = qRadiansToDegrees(std::atan2(b.y(), b.x()) - std::atan2(a.y(), a.x()));
    degrees = std::remainder(degrees, 360.0);
    // remainder can return -180; it becomes 180. From (1,0) to (0,1) around the origin gives 90,
    // clockwise with y down.
    return degrees <= -180.0 ? degrees + 360.0 : degrees;
}
