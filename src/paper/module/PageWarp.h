#pragma once

#include "paper/PaperTools.h"

#include <opencv2/core.hpp>

// The page inside four corners warped to a rectangle with the sheet's proportions (estimated from the
// perspective, snapped to a standard paper size when close), the shadow evened out.
class PageWarp {
public:
    // The picture in 8-bit BGR or BGRX.
    static PaperTools::Straightened warp(const cv::Mat& bgr, const PageCorners& corners);
};
