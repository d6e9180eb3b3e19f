#pragma once

#include <QImage>
#include <opencv2/core.hpp>

// Pictures between Qt and OpenCV: 8-bit BGR (three channels) is what the paper tools work on.
namespace CvImage {
cv::Mat toBgr(const QImage& picture);
QImage fromBgr(const cv::Mat& bgr);
// The picture's own pixels seen as 8-bit BGRX (four channels, the fourth unused: how Qt keeps RGB32
// in memory), without copying a 12 MP photo. A picture in another format is converted into
// `holder` (transparent parts white) and that is seen instead.
cv::Mat bgrxView(const QImage& picture, QImage& holder);
// A picture to write into (RGB32) seen as BGRX.
cv::Mat bgrxView(QImage& picture);
} // namespace CvImage
