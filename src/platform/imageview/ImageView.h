#pragma once

#include "platform/imageview/TZoomEvent.h"
#include "platform/imaging/LayeredImage.h"
#include "platform/imaging/VectorObject.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

class QPlainTextEdit;

// A layered vector image on screen: black background, zoom and scrolling, the mouse modes of the
// editing tools, named cursors, and brightness/contrast applied only when drawing. The picture
// itself is the LayeredImage model, which works without the view.
class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // What a left drag does on the bitmap when no object tool takes the mouse.
    enum class MouseMode { None, Scroll, Select, Layers };
    // What a left drag does with vector objects: nothing, place one, or select/move/resize them.
    enum class ObjectMode { None, Place, Edit };
    enum class CursorKind { Hand, SelectionArrow, Crop, Eraser, Brush, PenNib, ObjectArrow };

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    LayeredImage& image() { return m_image; }
    const LayeredImage& image() const { return m_image; }

    // ---- zoom in percent (100 = actual size); raises zoomChanged and the OnZoom callback
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    void zoomIn();
    void zoomOut();
    void setOnZoom(TZoomEvent handler) { m_onZoom = std::move(handler); }

    // ---- mouse interaction
    MouseMode mouseMode() const { return m_mouseMode; }
    void setMouseMode(MouseMode mode);
    ObjectMode objectMode() const { return m_objectMode; }
    void setObjectMode(ObjectMode mode);
    VectorObject::Kind placeKind() const { return m_placeKind; }
    void setPlaceKind(VectorObject::Kind kind) { m_placeKind = kind; }
    // Places an object as a drag from a to b would (image coordinates); returns its handle or -1.
    int placeObject(const QPointF& from, const QPointF& to, const QPolygonF& path = {});
    CursorKind cursorKind() const { return m_cursorKind; }
    void setCursorKind(CursorKind kind);
    // True while the left button that went down on this view is held.
    bool hasMouseCapture() const { return m_leftHeld; }

    // ---- display settings; stored pixels never change
    int brightness() const { return m_brightness; } // -255 .. 255, added to each colour channel
    void setBrightness(int value);
    int contrast() const { return m_contrast; } // 0 .. 100
    void setContrast(int value);
    // The composed picture as drawn on screen (layers and display settings; no objects).
    QImage displayImage() const;

    // ---- coordinates
    QPointF viewToImage(const QPoint& viewportPos) const;
    QPoint imageToView(const QPointF& imagePos) const;

    // Text typed into a text box being edited is committed.
    void finishTextEditing();
    bool isEditingText() const { return !m_textEditor.isNull(); }
    // An object is being drawn with the mouse (the button still held).
    bool isDrawing() const { return m_drag == Drag::Place; }

Q_SIGNALS:
    void zoomChanged(double zoom);
    // Raised before the view's own handling. A handler may accept the key event to consume it.
    void imageKeyPress(QKeyEvent* event);
    void imageMouseDown(Qt::MouseButton button, const QPoint& viewportPos);
    void imageMouseMove(const QPoint& viewportPos);
    // The user placed a vector object (handle).
    void newObject(int handle);
    void selectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Pan, Select, Place, MoveObjects, ResizeObject, MoveLayer, ResizeLayer };
    void updateScrollBars();
    void invalidateDisplay();
    QPointF canvasOrigin() const; // viewport position of image (0, 0)
    QRectF imageRectInView(const QRectF& r) const;
    QRect handleRect(const QPointF& imageCorner) const;
    void startTextEditing(int handle);
    void applyCursor();

    LayeredImage m_image;
    double m_zoom = 100.0;
    TZoomEvent m_onZoom;
    MouseMode m_mouseMode = MouseMode::Scroll;
    ObjectMode m_objectMode = ObjectMode::None;
    VectorObject::Kind m_placeKind = VectorObject::Kind::Line;
    CursorKind m_cursorKind = CursorKind::Hand;
    int m_brightness = 0;
    int m_contrast = 0;
    mutable QImage m_displayCache;
    mutable bool m_displayDirty = true;

    bool m_leftHeld = false;
    Drag m_drag = Drag::None;
    QPoint m_dragStartView;
    QPointF m_dragStart;
    QPointF m_dragLast;
    QPolygonF m_dragPath;
    QPoint m_panStartScroll;
    QRectF m_resizeStartBounds;
    int m_resizeHandle = -1;
    int m_dragLayer = -1;
    QPoint m_layerStartPos;
    QSize m_layerStartSize;

    QPointer<QPlainTextEdit> m_textEditor;
    int m_editedText = -1;
};
