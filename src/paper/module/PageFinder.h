#pragma once

#include "paper/PageCorners.h"

#include <opencv2/core.hpp>

// Finds the sheet of paper in a photo: its four corners against the desk.
class PageFinder {
public:
    // The picture in 8-bit BGR or BGRX. found false (and the picture's corners) when no page stands
    // out, or when the page fills the picture (a scan).
    static PageCorners find(const cv::Mat& bgr);
};
