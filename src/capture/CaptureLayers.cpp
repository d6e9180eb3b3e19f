#include "capture/CaptureLayers.h"

#include "platform/imaging/LayeredImage.h"

#include <algorithm>

namespace {
QImage whiteBitmap(int width, int height) {
    QImage base(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    base.fill(Qt::white);
    return base;
}
} // namespace

void CaptureLayers::ReplaceImage(LayeredImage& image, const QImage& capture) {
    if (!image.isEmpty())
        image.saveUndo();
    // Layers left from earlier joins would show around a smaller new capture: start afresh.
    image.blank();
    image.setImage(whiteBitmap(capture.width(), capture.height()));
    image.addLayer(capture, QPoint(0, 0));
}

void CaptureLayers::AppendImage(LayeredImage& image, const QImage& capture) {
    if (image.isEmpty()) {
        ReplaceImage(image, capture);
        return;
    }
    image.saveUndo();
    // The widest of base, current layer and capture, so that joining a narrow piece after a
    // narrow one never cuts the first, wider picture.
    const int width = std::max(
        {image.layer(0).size().width(), image.layer(image.currentLayer()).size().width(), capture.width()});
    const int oldHeight = image.layer(0).size().height();
    if (image.layerCount() == 1) {
        // The old picture becomes layer 1 at its old place, over the new base.
        const ImageLayer old = image.layer(0);
        image.insertLayer(0);
        ImageLayer& moved = image.layerRef(1);
        moved = old;
    }
    ImageLayer& base = image.layerRef(0);
    base.bitmap = whiteBitmap(width, oldHeight + capture.height());
    base.pos = QPoint();
    base.displaySize = QSize();
    image.addLayer(capture, QPoint(0, oldHeight));
}
