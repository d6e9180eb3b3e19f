#include "paper/module/InkRemoval.h"

cv::Mat InkRemoval::remove(const cv::Mat& bgr, const QList<InkColour>&) {
    return bgr.clone();
}
