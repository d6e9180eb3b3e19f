#pragma once

#include "viewer/ViewerImage.h"

#include <QWidget>

// The viewer's picture area: black background, the picture at a zoom in percent, centred when it
// is smaller than the area. Dragging pans the picture; in layer mode it turns the free-rotation
// layer (left button) or moves it (middle button, or left with Ctrl). The wheel does nothing here:
// it is reported, so the window can show the zoom.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class MouseMode { Pan, Layers };

    explicit ImageView(QWidget* parent = nullptr);

    ViewerImage& image() { return m_image; }
    const ViewerImage& image() const { return m_image; }
    // After the picture was changed through image(); drops the sharper part.
    void imageChanged();
    // A part of the base picture rendered afresh at the screen's resolution (a PDF page at the
    // zoom): `part` covers `baseRect` (in base picture pixels) and is drawn over it, pixel for
    // pixel. Kept while zooming and panning (scaled until a new one comes), dropped when the
    // picture changes.
    void setSharpPart(const QImage& part, const QRectF& baseRect);
    const QImage& sharpPart() const { return m_sharp; }
    // What of the base picture the area shows, in base picture pixels.
    QRectF visibleBaseRect() const;

    static constexpr double MinZoom = 1;
    static constexpr double MaxZoom = 1000;
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    // The zoom at which the whole picture fits the area; the picture stays fitted as the area
    // changes size (the window being maximized, say) until the zoom is set.
    void fit();
    bool fitted() const { return m_fitted; }

    MouseMode mouseMode() const { return m_mode; }
    void setMouseMode(MouseMode mode);
    QPointF scrollPosition() const { return m_scroll; }
    // Where the base picture lies in the widget.
    QRectF imageRect() const;

Q_SIGNALS:
    void zoomChanged();
    void rightButtonPressed();
    void wheelTurned();
    // The zoom, the scroll position or the area's size changed, or the picture: what the area
    // shows of the picture is another part now.
    void viewChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QSizeF scaledSize() const;
    void relayout();
    void clampScroll();
    QPointF layerCentreOnScreen() const;

    ViewerImage m_image;
    QImage m_sharp;
    QRectF m_sharpRect;
    double m_zoom = 100;
    bool m_fitted = false;
    QPointF m_scroll;
    MouseMode m_mode = MouseMode::Pan;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    bool m_moveLayer = false;
    QPointF m_lastPos;
};
