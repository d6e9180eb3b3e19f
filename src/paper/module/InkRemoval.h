#pragma once

#include "paper/InkColours.h"

#include <opencv2/core.hpp>

// Takes coloured pen ink off a picture, keeping the black print and restoring print the ink crossed.
class InkRemoval {
public:
    static cv::Mat remove(const cv::Mat& bgr, const QList<InkColour>& colours);
};
