#include "paper/module/PageWarp.h"

#include "paper/module/CvImage.h"

PaperTools::Straightened PageWarp::warp(const cv::Mat& bgr, const PageCorners&) {
    return {CvImage::fromBgr(bgr), {}};
}
