#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// One bitmap layer of a layered image. Layer 0 is the base; the others lie above it at their
// position, drawn stretched to their display size when it was changed by resizing.
struct ImageLayer {
    QImage bitmap; // ARGB32_Premultiplied
    QPoint pos;
    QSize displaySize; // invalid: the bitmap's own size
    bool visible = true;
    // A tool's overlay (the eraser brush): shown, never part of the picture or of an undo snapshot.
    bool transient = false;

    QSize size() const { return displaySize.isValid() ? displaySize : bitmap.size(); }
    QRect rect() const { return QRect(pos, size()); }
};
