#pragma once

#include <QWidget>

// A ruler beside a page view, marked in document pixels: the margin areas shaded, a tick every
// 10 pixels and a number every 100. The vertical ruler starts again at the top of every page.
class PageRuler : public QWidget {
    Q_OBJECT
public:
    explicit PageRuler(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // origin: where document pixel 0 lies on the ruler (widget pixels); zoom: widget pixels per
    // document pixel; pageLength and margins in document pixels along the ruler.
    void setGeometryOfPages(double origin, double zoom, double pageLength, double marginStart,
                            double marginEnd, int pageCount);
    double origin() const { return m_origin; }
    double zoom() const { return m_zoom; }
    // Where document position px (measured from the first page's start) lies on the ruler.
    double toRuler(double px) const { return m_origin + px * m_zoom; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    double m_origin = 0;
    double m_zoom = 1;
    double m_pageLength = 0;
    double m_marginStart = 0;
    double m_marginEnd = 0;
    int m_pageCount = 1;
};
