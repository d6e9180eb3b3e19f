/*
 * Shows a LayeredImage in a scroll area and turns mouse, wheel and key input into edits of that
 * model. Painting composes the layers, applies brightness and contrast through a lookup table, and
 * caches that bitmap until the model's changed signal or a display setting marks it dirty. Vector
 * objects are then drawn on top in image coordinates scaled by the zoom, and selection marks are
 * drawn in view pixels. A left press picks one Drag kind, checking the object mode before the
 * mouse mode; moves apply that kind and the release finishes it. A text object is typed into a
 * QPlainTextEdit laid over its bounds, and its text is written back on every change and again when
 * editing finishes.
 */
#include "platform/imageview/ImageView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Zoom is in percent and setZoom clamps to these bounds: at 1 percent one view pixel covers 100
// image pixels.
constexpr double MinZoom = 1.0;
constexpr double MaxZoom = 5000.0;
// Handle squares are in view pixels: 7 / 2 = 3, so a handle spans c - 3 to c + 3 around its
// corner.
constexpr int HandleSize = 7;

// Small drawn cursors for the tools that have no standard shape.
QCursor drawnCursor(ImageView::CursorKind kind) {
    // The hot spot defaults to the centre (16, 16), which the eraser keeps; the other drawn
    // cursors move it to their tip or corner.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPoint hot(16, 16);
    switch (kind) {
    case ImageView::CursorKind::Eraser:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 20, 20));
        break;
    case ImageView::CursorKind::Brush:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(4, 28, 20, 12);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(18, 4, 10, 10));
        hot = QPoint(4, 28);
        break;
    case ImageView::CursorKind::PenNib:
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(2, 30), QPointF(10, 14), QPointF(26, 2), QPointF(30, 6), QPointF(18, 22)}));
        hot = QPoint(2, 30);
        break;
    case ImageView::CursorKind::Crop:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(8, 2, 8, 24);
        p.drawLine(8, 24, 30, 24);
        p.drawLine(2, 8, 24, 8);
        p.drawLine(24, 8, 24, 30);
        hot = QPoint(8, 8);
        break;
    default:
        break;
    }
    p.end();
    return QCursor(pm, hot.x(), hot.y());
}

// Keeps lookup-table results within a byte, so a channel pushed past 255 or below 0 saturates
// instead of wrapping.
uchar clampByte(int v) {
    return uchar(std::clamp(v, 0, 255));
}

} // namespace

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_image, &LayeredImage::changed, this, [this] {
        // The object being typed was flattened or undone away: its box must not stay open and take
        // text that goes nowhere.
        if (m_textEditor && !m_image.object(m_editedText))
            finishTextEditing();
        // The cached display bitmap is marked stale before the repaint so the next paint
        // recomposes it.
        invalidateDisplay();
        // The model's size may have changed, so the scroll ranges are recomputed.
        updateScrollBars();
        viewport()->update();
    });
    applyCursor();
    updateScrollBars();
}

ImageView::~ImageView() = default;

void ImageView::setZoom(double percent) {
    percent = std::clamp(percent, MinZoom, MaxZoom);
    if (std::abs(percent - m_zoom) > 1e-9) {
        m_zoom = percent;
        updateScrollBars();
        viewport()->update();
    }
    // The signal and the callback fire on every call, even when the clamped value equals the
    // current zoom.
    Q_EMIT zoomChanged(m_zoom);
    if (m_onZoom)
        m_onZoom(m_zoom);
}

void ImageView::zoomIn() {
    // Steps are multiplicative: 100 goes to 125 and then to 156.25, and zoomOut divides by the
    // same factor, so in then out returns to the start unless clamping intervened.
    setZoom(m_zoom * 1.25);
}

void ImageView::zoomOut() {
    setZoom(m_zoom / 1.25);
}

void ImageView::setMouseMode(MouseMode mode) {
    m_mouseMode = mode;
}

void ImageView::setObjectMode(ObjectMode mode) {
    m_objectMode = mode;
}

void ImageView::setCursorKind(CursorKind kind) {
    m_cursorKind = kind;
    applyCursor();
}

// Three kinds map to standard Qt shapes and the rest get a drawn pixmap; this is also called after
// a pan to replace the closed hand.
void ImageView::applyCursor() {
    switch (m_cursorKind) {
    case CursorKind::Hand:
        viewport()->setCursor(Qt::OpenHandCursor);
        break;
    case CursorKind::SelectionArrow:
        viewport()->setCursor(Qt::CrossCursor);
        break;
    case CursorKind::ObjectArrow:
        viewport()->setCursor(Qt::ArrowCursor);
        break;
    default:
        viewport()->setCursor(drawnCursor(m_cursorKind));
        break;
    }
}

void ImageView::setBrightness(int value) {
    value = std::clamp(value, -255, 255);
    // An unchanged value returns early, which avoids recomposing every layer.
    if (value == m_brightness)
        return;
    m_brightness = value;
    invalidateDisplay();
    viewport()->update();
}

void ImageView::setContrast(int value) {
    value = std::clamp(value, 0, 100);
    if (value == m_contrast)
        return;
    m_contrast = value;
    invalidateDisplay();
    viewport()->update();
}

void ImageView::invalidateDisplay() {
    m_displayDirty = true;
}

QImage ImageView::displayImage() const {
    // The cache is mutable so this const getter can rebuild it only when it is dirty.
    if (!m_displayDirty)
        return m_displayCache;
    QImage composed = m_image.composeLayers(true);
    if (!composed.isNull() && (m_brightness != 0 || m_contrast != 0)) {
        // Brightness is added to each channel, contrast stretches around mid grey (up to 3x).
        uchar lut[256];
        // Contrast 0 gives a factor of 1, 50 gives 2 and 100 gives 3. With brightness 10 and
        // contrast 50, v = 100 maps to (100 + 10 - 128) * 2 + 128 = 92, and v = 200 maps to 292,
        // which is clamped to 255.
        const double factor = 1.0 + 2.0 * m_contrast / 100.0;
        for (int v = 0; v < 256; ++v)
            lut[v] = clampByte(int(std::lround((v + m_brightness - 128) * factor + 128)));
        // Converting to ARGB32 lets each scanline be read as QRgb and the table be applied to
        // straight channels; alpha is copied through unchanged.
        composed = composed.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < composed.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(composed.scanLine(y));
            for (int x = 0; x < composed.width(); ++x) {
                const QRgb p = line[x];
                line[x] = qRgba(lut[qRed(p)], lut[qGreen(p)], lut[qBlue(p)], qAlpha(p));
            }
        }
    }
    m_displayCache = composed;
    m_displayDirty = false;
    return m_displayCache;
}

QPointF ImageView::canvasOrigin() const {
    // A picture smaller than the viewport is centred, and a larger one is shifted by the scroll
    // value. For example, 400 pixels wide at 50 percent shows 200 pixels, so in a 600-pixel
    // viewport x = 200.
    const QSizeF shown = QSizeF(m_image.size()) * (m_zoom / 100.0);
    const QSize vp = viewport()->size();
    const qreal x =
        shown.width() < vp.width() ? (vp.width() - shown.width()) / 2.0 : -horizontalScrollBar()->value();
    const qreal y =
        shown.height() < vp.height() ? (vp.height() - shown.height()) / 2.0 : -verticalScrollBar()->value();
    return QPointF(x, y);
}

QPointF ImageView::viewToImage(const QPoint& viewportPos) const {
    const QPointF o = canvasOrigin();
    const qreal s = m_zoom / 100.0;
    // This is the exact inverse of imageToView, but imageToView rounds to whole view pixels, so a
    // round trip can drift by up to half a view pixel.
    return QPointF((viewportPos.x() - o.x()) / s, (viewportPos.y() - o.y()) / s);
}

QPoint ImageView::imageToView(const QPointF& imagePos) const {
    const QPointF o = canvasOrigin();
    const qreal s = m_zoom / 100.0;
    return QPointF(imagePos.x() * s + o.x(), imagePos.y() * s + o.y()).toPoint();
}

QRectF ImageView::imageRectInView(const QRectF& r) const {
    const QPointF o = canvasOrigin();
    const qreal s = m_zoom / 100.0;
    return QRectF(r.x() * s + o.x(), r.y() * s + o.y(), r.width() * s, r.height() * s);
}

QRect ImageView::handleRect(const QPointF& imageCorner) const {
    const QPoint c = imageToView(imageCorner);
    return QRect(c.x() - HandleSize / 2, c.y() - HandleSize / 2, HandleSize, HandleSize);
}

void ImageView::updateScrollBars() {
    // The scroll range is the shown size minus the viewport: 1000 image pixels at 200 percent in
    // an 800-pixel viewport gives 0 to 1200.
    const QSize shown = (QSizeF(m_image.size()) * (m_zoom / 100.0)).toSize();
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - vp.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - vp.height()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setPageStep(vp.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void ImageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ImageView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    // The black fill shows around a picture smaller than the viewport.
    p.fillRect(viewport()->rect(), Qt::black);
    const QImage shown = displayImage();
    const qreal s = m_zoom / 100.0;
    const QPointF origin = canvasOrigin();
    if (!shown.isNull()) {
        // Only the visible part is scaled.
        const QRectF target = imageRectInView(QRectF(QPointF(0, 0), QSizeF(shown.size())));
        const QRectF visible = target.intersected(QRectF(viewport()->rect()));
        if (!visible.isEmpty()) {
            // The visible rectangle is mapped back to image pixels, so only the part on screen is
            // scaled.
            const QRectF source((visible.x() - origin.x()) / s, (visible.y() - origin.y()) / s,
                                visible.width() / s, visible.height() / s);
            // Smoothing is used only when reducing; at 100 percent or more, pixels stay sharp
            // blocks.
            p.setRenderHint(QPainter::SmoothPixmapTransform, m_zoom < 100.0);
            p.drawImage(visible, shown, source);
        }
    }
    // The state is saved so objects can be drawn in image coordinates and the marks afterwards in
    // view pixels.
    p.save();
    p.translate(origin);
    p.scale(s, s);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (const VectorObject& o : m_image.objects())
        if (o.handle != m_editedText)
            o.paint(p);
    if (m_drag == Drag::Place) {
        VectorObject preview;
        preview.kind = m_placeKind;
        // The preview uses the same style that placeObject will give the finished object.
        preview.style = m_image.nextObjectStyle();
        if (m_placeKind == VectorObject::Kind::Polyline)
            preview.points = m_dragPath;
        else
            preview.points = QPolygonF({m_dragStart, m_dragLast});
        preview.paint(p);
    }
    p.restore();

    // Marks drawn in view pixels so they stay thin at any zoom.
    QPen dash(Qt::white, 1, Qt::DashLine);
    if (m_image.hasSelection()) {
        // A solid black rectangle under a white dash keeps the selection visible on both light and
        // dark pixels.
        p.setPen(QPen(Qt::black, 1));
        p.drawRect(imageRectInView(m_image.selection()));
        p.setPen(dash);
        p.drawRect(imageRectInView(m_image.selection()));
    }
    for (int h : m_image.selectedObjects()) {
        const VectorObject* o = m_image.object(h);
        if (!o)
            continue;
        const QRectF b = o->bounds();
        p.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(imageRectInView(b));
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        for (const QPointF& c : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
            p.drawRect(handleRect(c));
    }
    if (m_mouseMode == MouseMode::Layers && m_image.layerCount() > 1) {
        const ImageLayer& l = m_image.layer(m_image.currentLayer());
        p.setPen(QPen(Qt::green, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(imageRectInView(l.rect()));
        p.setPen(Qt::black);
        p.setBrush(Qt::green);
        // The handle sits at bottomRight + (1, 1) because QRect::bottomRight lies one pixel inside
        // the edge; mousePressEvent hit-tests the same point.
        p.drawRect(handleRect(l.rect().bottomRight() + QPointF(1, 1)));
    }
}

int ImageView::placeObject(const QPointF& from, const QPointF& to, const QPolygonF& path) {
    // Returns -1, adding nothing, when the image is empty or the drag is too small for the kind.
    if (m_image.isEmpty())
        return -1;
    VectorObject o;
    o.kind = m_placeKind;
    o.style = m_image.nextObjectStyle();
    switch (m_placeKind) {
    case VectorObject::Kind::Line:
    case VectorObject::Kind::LabelLine:
        // A drag shorter than 2 image pixels counts as a click and places no line.
        if (QLineF(from, to).length() < 2.0)
            return -1;
        o.points = QPolygonF({from, to});
        break;
    case VectorObject::Kind::Polyline:
        // A path of at least two points is used as drawn; otherwise the straight from-to line is
        // used. The result is rejected when both of its extents are under 1 pixel.
        o.points = path.size() >= 2 ? path : QPolygonF({from, to});
        if (o.bounds().width() < 1 && o.bounds().height() < 1)
            return -1;
        break;
    case VectorObject::Kind::Box: {
        const QRectF r = QRectF(from, to).normalized();
        if (r.width() < 2 || r.height() < 2)
            return -1;
        o.points = QPolygonF({r.topLeft(), r.bottomRight()});
        break;
    }
    case VectorObject::Kind::Text: {
        QRectF r = QRectF(from, to).normalized();
        if (r.width() < 4 || r.height() < 4) // a click: a box one line high
            r = QRectF(from, QSizeF(200, VectorObject::pixelFont(o.style.font).pixelSize() + 16));
        o.points = QPolygonF({r.topLeft(), r.bottomRight()});
        break;
    }
    }
    const int handle = m_image.addObject(o);
    Q_EMIT newObject(handle);
    // The editor opens only on a shown view, so placing an object in a hidden view adds it without
    // an editor.
    if (o.kind == VectorObject::Kind::Text && isVisible())
        startTextEditing(handle);
    return handle;
}

void ImageView::startTextEditing(int handle) {
    // Any open editor is committed first, so at most one editor exists.
    finishTextEditing();
    const VectorObject* o = m_image.object(handle);
    if (!o)
        return;
    m_editedText = handle;
    auto* editor = new QPlainTextEdit(viewport());
    editor->setPlainText(o->text);
    QFont f = VectorObject::pixelFont(o->style.font);
    // The font is scaled to match the zoom: 20 pixels at 150 percent becomes 30, and never less
    // than 1.
    f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * m_zoom / 100.0))));
    editor->setFont(f);
    editor->setFrameShape(QFrame::Box);
    // One extra pixel on the right and bottom makes the box cover the object's full edge.
    editor->setGeometry(imageRectInView(o->bounds()).toRect().adjusted(0, 0, 1, 1));
    m_textEditor = editor;
    editor->show();
    editor->setFocus();
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        // Typing updates the object's text directly and does not emit changed.
        if (VectorObject* t = m_image.objectRef(m_editedText); t && m_textEditor)
            t->text = m_textEditor->toPlainText();
    });
    viewport()->update();
}

void ImageView::finishTextEditing() {
    if (!m_textEditor)
        return;
    if (VectorObject* t = m_image.objectRef(m_editedText))
        t->text = m_textEditor->toPlainText();
    // deleteLater is used because this can run from within the editor's own signals.
    m_textEditor->deleteLater();
    // The pointer is cleared before changed is emitted, so the handler connected in the
    // constructor does not call this function again.
    m_textEditor = nullptr;
    m_editedText = -1;
    Q_EMIT m_image.changed();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Every button is reported before any handling, including buttons the view then ignores.
    Q_EMIT imageMouseDown(event->button(), pos);
    if (event->button() != Qt::LeftButton)
        return;
    m_leftHeld = true;
    finishTextEditing();
    const QPointF p = viewToImage(pos);
    m_dragStartView = pos;
    m_dragStart = m_dragLast = p;
    m_drag = Drag::None;
    // The hit tolerance is 4 view pixels expressed in image units: at 200 percent it is 2 image
    // pixels.
    const qreal tolerance = 4.0 * 100.0 / m_zoom;

    // Placing takes priority over selection and over the mouse mode, but only when there is a
    // picture to place on.
    if (m_objectMode == ObjectMode::Place && !m_image.isEmpty()) {
        m_drag = Drag::Place;
        m_dragPath = QPolygonF({p});
        return;
    }
    if (m_objectMode == ObjectMode::Edit) {
        const QList<int> selected = m_image.selectedObjects();
        // Resize handles respond only when exactly one object is selected. Each hit area is grown
        // by 2 pixels per side to 11 x 11, and the corner order 0 to 3 is what mouseMoveEvent
        // decodes.
        if (selected.size() == 1) {
            if (const VectorObject* o = m_image.object(selected.first())) {
                const QRectF b = o->bounds();
                const QPointF corners[4] = {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()};
                for (int i = 0; i < 4; ++i) {
                    if (handleRect(corners[i]).adjusted(-2, -2, 2, 2).contains(pos)) {
                        m_drag = Drag::ResizeObject;
                        m_resizeHandle = i;
                        m_resizeStartBounds = b;
                        return;
                    }
                }
            }
        }
        const int hit = m_image.objectAt(p, tolerance);
        if (hit >= 0) {
            // Ctrl or Shift adds to the selection. A plain click on an object that is already
            // selected keeps the group, so the whole group moves.
            const bool add = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            if (add || !m_image.isObjectSelected(hit))
                m_image.selectObject(hit, add);
            m_drag = Drag::MoveObjects;
            return;
        }
        // A click on empty space clears the object selection and then falls through to the mouse
        // mode.
        m_image.unselectAllObjects();
    }
    switch (m_mouseMode) {
    case MouseMode::Scroll:
        m_drag = Drag::Pan;
        // The pan offset is measured from the scroll values at press time, not accumulated per
        // move.
        m_panStartScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
        break;
    case MouseMode::Select:
        m_drag = Drag::Select;
        m_image.clearSelection();
        break;
    case MouseMode::Layers: {
        const int cur = m_image.currentLayer();
        // The current layer's resize handle is tested before any layer body.
        if (m_image.layerCount() > 1 && handleRect(m_image.layer(cur).rect().bottomRight() + QPointF(1, 1))
                                            .adjusted(-2, -2, 2, 2)
                                            .contains(pos)) {
            m_drag = Drag::ResizeLayer;
            m_dragLayer = cur;
        } else {
            // Layers are searched from the highest index down; tool overlays and hidden layers are
            // skipped.
            for (int i = m_image.layerCount() - 1; i >= 0; --i) {
                const ImageLayer& l = m_image.layer(i);
                if (!l.transient && l.visible && QRectF(l.rect()).contains(p)) {
                    m_image.setCurrentLayer(i);
                    m_drag = Drag::MoveLayer;
                    m_dragLayer = i;
                    break;
                }
            }
        }
        // m_dragLayer is -1 here unless a layer was hit, because release resets it.
        if (m_dragLayer >= 0) {
            m_layerStartPos = m_image.layer(m_dragLayer).pos;
            m_layerStartSize = m_image.layer(m_dragLayer).size();
        }
        viewport()->update();
        break;
    }
    case MouseMode::None:
        break;
    }
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    Q_EMIT imageMouseMove(pos);
    // Without a held left button, moves are only reported.
    if (!m_leftHeld)
        return;
    const QPointF p = viewToImage(pos);
    // The delta from the previous point is used only when moving objects; the other drags measure
    // from the drag start so that errors do not accumulate.
    const QPointF delta = p - m_dragLast;
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::Pan: {
        const QPoint d = pos - m_dragStartView;
        horizontalScrollBar()->setValue(m_panStartScroll.x() - d.x());
        verticalScrollBar()->setValue(m_panStartScroll.y() - d.y());
        viewport()->update();
        break;
    }
    case Drag::Select: {
        // toAlignedRect rounds outward, and the result is clipped to the image.
        const QRect r = QRectF(m_dragStart, p)
                            .normalized()
                            .toAlignedRect()
                            .intersected(QRect(QPoint(0, 0), m_image.size()));
        m_image.setSelection(r);
        break;
    }
    case Drag::Place:
        m_dragPath.append(p);
        viewport()->update();
        break;
    case Drag::MoveObjects:
        for (int h : m_image.selectedObjects())
            if (VectorObject* o = m_image.objectRef(h))
                o->translate(delta);
        Q_EMIT m_image.changed();
        break;
    case Drag::ResizeObject: {
        const QList<int> sel = m_image.selectedObjects();
        if (VectorObject* o = sel.isEmpty() ? nullptr : m_image.objectRef(sel.first())) {
            QRectF b = m_resizeStartBounds;
            const QPointF d = p - m_dragStart;
            // Handles 0 and 2 move the left edge and handles 0 and 1 move the top. Dragging handle
            // 3 by (10, -5) moves the right edge by 10 and the bottom by -5. Normalising lets a
            // drag past the opposite edge flip the box.
            if (m_resizeHandle == 0 || m_resizeHandle == 2)
                b.setLeft(b.left() + d.x());
            else
                b.setRight(b.right() + d.x());
            if (m_resizeHandle == 0 || m_resizeHandle == 1)
                b.setTop(b.top() + d.y());
            else
                b.setBottom(b.bottom() + d.y());
            o->setBounds(b.normalized());
            Q_EMIT m_image.changed();
        }
        break;
    }
    case Drag::MoveLayer:
        if (m_dragLayer >= 0 && m_dragLayer < m_image.layerCount()) {
            // The total offset is rounded once from the start position, so a layer stays on whole
            // pixels.
            m_image.layerRef(m_dragLayer).pos = m_layerStartPos + (p - m_dragStart).toPoint();
            Q_EMIT m_image.changed();
        }
        break;
    case Drag::ResizeLayer:
        if (m_dragLayer >= 0 && m_dragLayer < m_image.layerCount()) {
            const QPoint d = (p - m_dragStart).toPoint();
            // Each side keeps at least 1 pixel however far the handle is dragged back.
            m_image.layerRef(m_dragLayer).displaySize = QSize(std::max(1, m_layerStartSize.width() + d.x()),
                                                              std::max(1, m_layerStartSize.height() + d.y()));
            Q_EMIT m_image.changed();
        }
        break;
    }
    m_dragLast = p;
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_leftHeld = false;
    // The drag is reset before acting, so isDrawing() is already false when placeObject emits
    // newObject.
    const Drag drag = m_drag;
    m_drag = Drag::None;
    m_dragLayer = -1;
    const QPointF p = viewToImage(event->position().toPoint());
    switch (drag) {
    case Drag::Place:
        // The release point is appended, so the path always holds at least the start and end
        // points.
        m_dragPath.append(p);
        placeObject(m_dragStart, p, m_dragPath);
        viewport()->update();
        break;
    case Drag::Select:
        Q_EMIT selectionChanged();
        break;
    case Drag::Pan:
        // Restores the tool cursor that the pan replaced with the closed hand.
        applyCursor();
        break;
    default:
        break;
    }
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    // In edit mode, a double click on a text object reopens its editor; any other double click is
    // handled as another press.
    if (m_objectMode == ObjectMode::Edit && event->button() == Qt::LeftButton) {
        const int hit = m_image.objectAt(viewToImage(event->position().toPoint()), 4.0 * 100.0 / m_zoom);
        const VectorObject* o = m_image.object(hit);
        if (o && o->kind == VectorObject::Kind::Text) {
            startTextEditing(hit);
            return;
        }
    }
    mousePressEvent(event);
}

void ImageView::wheelEvent(QWheelEvent* event) {
    // Ctrl with the wheel zooms one step per event regardless of the delta size; the plain wheel
    // scrolls.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ImageView::keyPressEvent(QKeyEvent* event) {
    // Esc first ends an object being drawn: releasing the button then places nothing.
    if (event->key() == Qt::Key_Escape && m_drag == Drag::Place) {
        // The button may still be down: later moves see Drag::None and do nothing, and the release
        // places nothing.
        m_drag = Drag::None;
        m_dragPath.clear();
        viewport()->update();
        event->accept();
        return;
    }
    // The event is ignored first so that a handler must accept it explicitly; events left
    // unaccepted reach the scroll area's own key handling.
    event->ignore();
    Q_EMIT imageKeyPress(event);
    if (event->isAccepted())
        return;
    QAbstractScrollArea::keyPressEvent(event);
}
