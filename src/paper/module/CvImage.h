#pragma once

#include <QImage>
#include <opencv2/core.hpp>

// Pictures between Qt and OpenCV: 8-bit BGR (three channels) is what the paper tools work on.
namespace CvImage {
cv::Mat toBgr(const QImage& picture);
QImage fromBgr(const cv::Mat& bgr);
} // namespace CvImage
