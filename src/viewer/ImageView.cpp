/*
 * Draws a ViewerImage scaled by a zoom in percent, with a scroll offset, and turns mouse drags
 * into panning or into moving and turning the image's layer. A change of zoom, size or picture
 * ends in relayout, which clamps the scroll, repaints and emits viewChanged. imageRect is the one
 * mapping from base picture pixels to widget coordinates; painting, visibleBaseRect and the layer
 * centre all use it. A sharper part set from outside is painted over the base only while there is
 * no layer.
 */
#include "viewer/ImageView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    // The paint event fills the whole area black itself, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
}

void ImageView::imageChanged() {
    // The sharp part belongs to the old picture; it is dropped before the repaint so it is never
    // drawn over the new one.
    m_sharp = QImage();
    m_sharpRect = QRectF();
    relayout();
}

void ImageView::relayout() {
    clampScroll();
    update();
    Q_EMIT viewChanged();
}

void ImageView::setSharpPart(const QImage& part, const QRectF& baseRect) {
    m_sharp = part;
    m_sharpRect = baseRect;
    update();
}

QRectF ImageView::visibleBaseRect() const {
    const QRectF shown = imageRect();
    const QRectF visible = shown.intersected(QRectF(rect()));
    if (m_image.isEmpty() || visible.isEmpty())
        return {};
    // Example: at zoom 200, a shown rect starting at (-100, -50) and a 400×300 widget, the visible
    // rect is (0,0,400,300), and the result is (50,25) with size 200×150 in base pixels.
    const double scale = m_zoom / 100;
    return QRectF((visible.topLeft() - shown.topLeft()) / scale, visible.size() / scale);
}

void ImageView::setZoom(double percent) {
    percent = qBound(MinZoom, percent, MaxZoom);
    // Any explicit zoom ends fitting, even one equal to the current zoom.
    m_fitted = false;
    if (percent == m_zoom)
        return;
    // Keep the picture point at the centre of the area where it is.
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Example: going from 100 to 200 with centre (200,150) and scroll 0, the picture point is
    // (200,150) and the new scroll is (400,300) - (200,150) = (200,150), so that point stays at
    // the centre. relayout then clamps the scroll.
    const QPointF picturePoint = (centre - imageRect().topLeft()) / (m_zoom / 100);
    m_zoom = percent;
    m_scroll = picturePoint * (m_zoom / 100) - centre;
    relayout();
    Q_EMIT zoomChanged();
}

void ImageView::fit() {
    // Set before the early return, so a fit asked for while empty or unsized happens on the next
    // resizeEvent.
    m_fitted = true;
    if (m_image.isEmpty() || width() <= 0 || height() <= 0)
        return;
    const double sx = width() * 100.0 / m_image.size().width();
    const double sy = height() * 100.0 / m_image.size().height();
    // Example: an 800×600 area and a 1600×900 picture give sx 50 and sy about 66.7, so the zoom is
    // 50.
    m_zoom = qBound(MinZoom, std::min(sx, sy), MaxZoom);
    m_scroll = QPointF();
    relayout();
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
    // Each axis is handled on its own. Example: a 300-wide scaled picture in a 500-wide widget
    // sits at x 100 whatever the scroll is.
    const double x = size.width() < width() ? (width() - size.width()) / 2 : -m_scroll.x();
    const double y = size.height() < height() ? (height() - size.height()) / 2 : -m_scroll.y();
    return QRectF(QPointF(x, y), size);
}

void ImageView::clampScroll() {
    const QSizeF size = scaledSize();
    // The scroll ranges from 0 to the scaled size minus the widget size, and is 0 on an axis where
    // the picture is smaller and centred.
    m_scroll.setX(qBound(0.0, m_scroll.x(), std::max(0.0, size.width() - width())));
    m_scroll.setY(qBound(0.0, m_scroll.y(), std::max(0.0, size.height() - height())));
}

QPointF ImageView::layerCentreOnScreen() const {
    const QRectF rect = imageRect();
    // The layer's centre is the base picture's centre shifted by layerOffset. That point is then
    // scaled and placed on the widget.
    const QPointF centre =
        QPointF(m_image.size().width(), m_image.size().height()) / 2 + m_image.layerOffset();
    return rect.topLeft() + centre * (m_zoom / 100);
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isEmpty())
        return;
    // Smoothing is used only when shrinking; at 100 % or more the pixels show as blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 100);
    const QRectF rect = imageRect();
    painter.translate(rect.topLeft());
    painter.scale(m_zoom / 100, m_zoom / 100);
    painter.drawImage(0, 0, m_image.base());
    if (!m_sharp.isNull() && !m_image.hasLayer()) {
        // Pixel for pixel on whole device pixels when the part was made for this zoom, so that
        // a capture of the screen is as sharp as the page; scaled meanwhile.
        const QRectF target = painter.transform().mapRect(m_sharpRect);
        painter.resetTransform();
        const QSizeF natural = m_sharp.deviceIndependentSize();
        // Within a pixel of its natural size, the part is drawn unscaled at a rounded position;
        // otherwise it is stretched with smoothing.
        if (qAbs(natural.width() - target.width()) < 1 && qAbs(natural.height() - target.height()) < 1)
            painter.drawImage(QPointF(std::round(target.x()), std::round(target.y())), m_sharp);
        else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, m_sharp);
        }
        // With a sharp part, the layer branch below is never reached.
        return;
    }
    if (m_image.hasLayer()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The layer's transform is composed onto the base picture's, so layer coordinates start at
        // the base picture's origin.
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
    // A fitted view refits to the new size; otherwise only the scroll is clamped again.
    if (m_fitted)
        fit();
    else
        relayout();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The window is told of the press, and no drag starts.
        Q_EMIT rightButtonPressed();
        return;
    }
    m_dragButton = event->button();
    // Decided once at the press, so letting go of Ctrl during a drag does not switch from moving
    // to turning.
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
        // Dragging right lowers the scroll, so the picture follows the mouse. Panning ends
        // fitting.
        m_scroll -= pos - m_lastPos;
        m_lastPos = pos;
        relayout();
        return;
    } else if (m_moveLayer) {
        // The mouse's movement is divided by the scale so the layer follows the mouse on screen.
        m_image.moveLayerBy((pos - m_lastPos) / (m_zoom / 100));
    } else {
        // The angle is taken around the layer's on-screen centre, between the last and the current
        // mouse position.
        m_image.rotateLayerBy(ViewerImage::DragAngle(layerCentreOnScreen(), m_lastPos, pos));
    }
    m_lastPos = pos;
    update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the button that started the drag ends it.
    if (event->button() != m_dragButton)
        return;
    m_dragButton = Qt::NoButton;
    if (m_mode == MouseMode::Pan)
        setCursor(Qt::OpenHandCursor);
}

void ImageView::wheelEvent(QWheelEvent* event) {
    // Accepted so the wheel event goes no further up; the zoom stays as it is.
    event->accept();
    Q_EMIT wheelTurned();
}
