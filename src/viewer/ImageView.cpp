#include "viewer/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void ImageView::imageChanged() {
    clampScroll();
    update();
}

void ImageView::setZoom(double percent) {
    percent = qBound(MinZoom, percent, MaxZoom);
    m_fitted = false;
    if (percent == m_zoom)
        return;
    // Keep the picture point at the centre of the area where it is.
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF picturePoint = (centre - imageRect().topLeft()) / (m_zoom / 100);
    m_zoom = percent;
    m_scroll = picturePoint * (m_zoom / 100) - centre;
    imageChanged();
    Q_EMIT zoomChanged();
}

void ImageView::fit() {
    m_fitted = true;
    if (m_image.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const double sx = width() * 100.0 / m_image.size().width();
    const double sy = height() * 100.0 / m_image.size().height();
    m_zoom = qBound(MinZoom, std::min(sx, sy), MaxZoom);
    m_scroll = QPointF();
    imageChanged();
    Q_EMIT zoomChanged();
}

void ImageView::setMouseMode(MouseMode mode) {
    m_mode = mode;
    setCursor(mode == MouseMode::Pan ? Qt::OpenHandCursor : Qt::CrossCursor);
    update();
}

QSizeF ImageView::scaledSize() const {
    return QSizeF(m_image.size()) * (m_zoom / 100);
}

QRectF ImageView::imageRect() const {
    const QSizeF size = scaledSize();
    const double x = size.width() < width() ? (width() - size.width()) / 2 : -m_scroll.x();
    const double y = size.height() < height() ? (height() - size.height()) / 2 : -m_scroll.y();
    return QRectF(QPointF(x, y), size);
}

void ImageView::clampScroll() {
    const QSizeF size = scaledSize();
    m_scroll.setX(qBound(0.0, m_scroll.x(), std::max(0.0, size.width() - width())));
    m_scroll.setY(qBound(0.0, m_scroll.y(), std::max(0.0, size.height() - height())));
}

QPointF ImageView::layerCentreOnScreen() const {
    const QRectF rect = imageRect();
    const QPointF centre =
        QPointF(m_image.size().width(), m_image.size().height()) / 2 + m_image.layerOffset();
    return rect.topLeft() + centre * (m_zoom / 100);
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 100);
    const QRectF rect = imageRect();
    painter.translate(rect.topLeft());
    painter.scale(m_zoom / 100, m_zoom / 100);
    painter.drawImage(0, 0, m_image.base());
    if (m_image.hasLayer()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setTransform(m_image.layerTransform(), true);
        painter.drawImage(0, 0, m_image.layer());
        if (m_mode == MouseMode::Layers) {
            QPen pen(Qt::yellow, 0, Qt::DashLine);
            painter.setPen(pen);
            painter.drawRect(QRectF(QPointF(0, 0), QSizeF(m_image.layer().size())));
        }
    }
}

void ImageView::resizeEvent(QResizeEvent*) {
    if (m_fitted)
        fit();
    else
        clampScroll();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        Q_EMIT rightButtonPressed();
        return;
    }
    m_dragButton = event->button();
    m_moveLayer = event->button() == Qt::MiddleButton || event->modifiers().testFlag(Qt::ControlModifier);
    m_lastPos = event->position();
    if (m_mode == MouseMode::Pan)
        setCursor(Qt::ClosedHandCursor);
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragButton == Qt::NoButton)
        return;
    const QPointF pos = event->position();
    if (m_mode == MouseMode::Pan) {
        m_fitted = false;
        m_scroll -= pos - m_lastPos;
        clampScroll();
    } else if (m_moveLayer) {
        m_image.moveLayerBy((pos - m_lastPos) / (m_zoom / 100));
    } else {
        m_image.rotateLayerBy(ViewerImage::DragAngle(layerCentreOnScreen(), m_lastPos, pos));
    }
    m_lastPos = pos;
    update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != m_dragButton)
        return;
    m_dragButton = Qt::NoButton;
    if (m_mode == MouseMode::Pan)
        setCursor(Qt::OpenHandCursor);
}

void ImageView::wheelEvent(QWheelEvent* event) {
    event->accept();
    Q_EMIT wheelTurned();
}
