#pragma once

#include <QImage>
#include <QPointF>
#include <QTransform>

// The picture the viewer shows, without the widget: a base picture and, during and after a free
// rotation, a second layer above it that can be turned and moved. Merging draws the layer into
// the base.
class ViewerImage {
public:
    bool isEmpty() const { return m_base.isNull(); }
    const QImage& base() const { return m_base; }
    QSize size() const { return m_base.size(); }
    void setImage(const QImage& image);
    void clear();

    bool hasLayer() const { return !m_layer.isNull(); }
    const QImage& layer() const { return m_layer; }
    double layerAngle() const { return m_angle; } // degrees, clockwise on screen
    QPointF layerOffset() const { return m_offset; }
    // Maps layer pixels to base pixels: the layer's centre sits on the base's centre plus the offset.
    QTransform layerTransform() const;

    // The committed picture becomes the layer over a blank base of the same size.
    void startFreeRotation();
    void rotateLayerBy(double degrees);
    void moveLayerBy(QPointF delta);

    // 90 degrees counter-clockwise or clockwise, exactly; acts on the top layer (the base when
    // there is no layer).
    void rotateQuarter(bool counterClockwise);

    // The picture as shown, at the base's size; the layer is drawn in, smoothed.
    QImage flattened() const;
    void merge();

    // The angle swept by a drag from `from` to `to` around `centre`, in degrees, clockwise on
    // screen (y down), in (-180, 180].
    static double DragAngle(QPointF centre, QPointF from, QPointF to);

private:
    QImage m_base;
    QImage m_layer;
    double m_angle = 0;
    QPointF m_offset;
};
