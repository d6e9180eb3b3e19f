#pragma once

#include <QPointF>
#include <QSize>

#include <array>

// The four corners of a sheet of paper in a picture, in picture pixels, in the order top-left,
// top-right, bottom-right, bottom-left (as the page reads). `found` tells whether they were found
// in the picture or are only the picture's own corners.
struct PageCorners {
    std::array<QPointF, 4> points;
    bool found = false;

    // The corners of a whole picture of this size: where the handles start when no page is found.
    static PageCorners pictureCorners(QSize size);
};
