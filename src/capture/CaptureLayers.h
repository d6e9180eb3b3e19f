#pragma once

#include <QImage>

class LayeredImage;

// How a captured piece goes onto an image page, without any display: as a new picture (replace) or
// joined below what the page holds (拼接). The pieces stay layers until the page is flattened.
class CaptureLayers {
public:
    // Smaller than this in both directions a capture is a slip of the mouse and is dropped.
    static constexpr int MinSide = 10;
    static bool IsTooSmall(const QImage& capture) {
        return capture.width() < MinSide && capture.height() < MinSide;
    }

    // A white base of the capture's size with the capture as a layer at (0, 0); whatever the page
    // held before is gone. An undo snapshot is taken first.
    static void ReplaceImage(LayeredImage& image, const QImage& capture);
    // The base grows downwards by the capture's height (and to the wider of picture and capture);
    // the old picture keeps its place as a layer and the capture is a new layer at (0, old height).
    static void AppendImage(LayeredImage& image, const QImage& capture);
};
