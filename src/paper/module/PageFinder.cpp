#include "paper/module/PageFinder.h"

PageCorners PageFinder::find(const cv::Mat& bgr) {
    return PageCorners::pictureCorners(QSize(bgr.cols, bgr.rows));
}
