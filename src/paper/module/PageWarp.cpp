#include "paper/module/PageWarp.h"

#include "paper/PaperSize.h"
#include "paper/module/CvImage.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {
using Quad = std::array<cv::Point2d, 4>;

// Opposite sides closer to parallel than this (radians, about 1°) meet too far away to tell the
// camera's focal length from where they meet.
constexpr double NearlyParallel = 0.017;
// A phone's main camera (about 26 mm in 35 mm terms) sees with a focal length of about 0.75 of the
// photo's long side; taken when the sheet's sides cannot tell it.
constexpr double PhoneFocalLength = 0.75;
// The light over the page is judged on a copy this long: shadows change over centimetres, print
// over millimetres.
constexpr int LightSide = 160;

double length(cv::Point2d v) {
    return std::hypot(v.x, v.y);
}

double angleBetween(cv::Point2d a, cv::Point2d b) {
    const double sine = std::abs(a.x * b.y - a.y * b.x) / (length(a) * length(b));
    return std::asin(std::min(1.0, sine));
}

// The sheet's width over its height, from the four corners of the rectangle as the camera saw it
// (Zhang and He, "Whiteboard scanning and image enhancement"): the focal length follows from
// where the sides meet, the principal point taken at the picture's centre.
double widthOverHeight(const Quad& quad, cv::Point2d centre, double longSide) {
    const cv::Point2d top = quad[1] - quad[0], bottom = quad[2] - quad[3];
    const cv::Point2d left = quad[3] - quad[0], right = quad[2] - quad[1];
    const double meanSides = (length(top) + length(bottom)) / (length(left) + length(right));
    const bool widthsParallel = angleBetween(top, bottom) < NearlyParallel;
    const bool heightsParallel = angleBetween(left, right) < NearlyParallel;
    if (widthsParallel && heightsParallel)
        return meanSides; // seen from straight above: the sides are the sheet's, scaled

    const auto at = [&](size_t i) { return cv::Vec3d(quad[i].x - centre.x, quad[i].y - centre.y, 1); };
    const cv::Vec3d m1 = at(0), m2 = at(1), m3 = at(3), m4 = at(2); // m1 m2 on top, m3 m4 below
    const double k2 = m1.cross(m4).dot(m3) / m2.cross(m4).dot(m3);
    const double k3 = m1.cross(m4).dot(m2) / m3.cross(m4).dot(m2);
    const cv::Vec3d n2 = k2 * m2 - m1;
    const cv::Vec3d n3 = k3 * m3 - m1;
    double focal2 = -(n2[0] * n3[0] + n2[1] * n3[1]) / (n2[2] * n3[2]);
    // With one pair of sides parallel their meeting point, and so the focal length, is lost; a
    // focal length far from any camera's is noise as well.
    const double phone = PhoneFocalLength * longSide;
    if (widthsParallel || heightsParallel || !std::isfinite(focal2) || focal2 < 0.04 * phone * phone ||
        focal2 > 25 * phone * phone)
        focal2 = phone * phone;
    const double ratio2 = (n2[0] * n2[0] + n2[1] * n2[1] + focal2 * n2[2] * n2[2]) /
                          (n3[0] * n3[0] + n3[1] * n3[1] + focal2 * n3[2] * n3[2]);
    return std::isfinite(ratio2) && ratio2 > 0 ? std::sqrt(ratio2) : meanSides;
}

// Evens out the light over the page: the paper's brightness is taken from the brightest parts of
// each small neighbourhood (between the lines of print) and smoothed, and every colour channel is
// divided by it, so the paper turns white and the ink keeps its colour.
void evenOut(cv::Mat& page) {
    // A whole number of pixels to one (the last few columns and rows left out): OpenCV's quick way
    // of averaging them.
    const int factor = std::max(1, (std::max(page.cols, page.rows) + LightSide - 1) / LightSide);
    const cv::Size small(std::max(1, page.cols / factor), std::max(1, page.rows / factor));
    cv::Mat light;
    cv::resize(page(cv::Rect(0, 0, std::min(page.cols, small.width * factor),
                             std::min(page.rows, small.height * factor))),
               light, small, 0, 0, cv::INTER_AREA);
    cv::dilate(light, light, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    cv::GaussianBlur(light, light, cv::Size(0, 0), 2.0);
    cv::max(light, cv::Scalar::all(1), light);
    // Each channel's gain, spread along the rows at the page's width once; every page row then
    // blends the two rows of gains around it. No page-sized map is made: that alone would cost more
    // than the division.
    cv::Mat gain;
    light.convertTo(gain, CV_32F);
    cv::divide(255.0, gain, gain);
    cv::Mat wide;
    cv::resize(gain, wide, cv::Size(page.cols, gain.rows), 0, 0, cv::INTER_LINEAR);
    const int values = page.cols * page.channels();
    cv::parallel_for_(cv::Range(0, page.rows), [&](const cv::Range& rows) {
        cv::Mat rowGain(1, values, CV_32F), row(1, values, CV_32F);
        for (int y = rows.start; y < rows.end; ++y) {
            const double at = std::clamp((y + 0.5) / factor - 0.5, 0.0, wide.rows - 1.0);
            const int above = static_cast<int>(at);
            const int below = std::min(above + 1, wide.rows - 1);
            const double part = at - above;
            cv::addWeighted(wide.row(above).reshape(1, 1), 1 - part, wide.row(below).reshape(1, 1), part, 0,
                            rowGain);
            cv::Mat pixels = page.row(y).reshape(1, 1);
            pixels.convertTo(row, CV_32F);
            cv::multiply(row, rowGain, row);
            row.convertTo(pixels, CV_8U);
        }
    });
}
} // namespace

PaperTools::Straightened PageWarp::warp(const cv::Mat& bgr, const PageCorners& corners) {
    Quad quad;
    for (size_t i = 0; i < 4; ++i)
        quad[i] = cv::Point2d(corners.points[i].x(), corners.points[i].y());
    std::vector<cv::Point2f> outline(quad.begin(), quad.end());
    if (!cv::isContourConvex(outline) ||
        cv::contourArea(outline) < PaperTools::MinimumSide * PaperTools::MinimumSide)
        throw PaperTools::Refused("四个角围不成一张纸：请把四个角分别放到纸的四个角上。");

    const double longSide = std::max(bgr.cols, bgr.rows);
    double ratio = widthOverHeight(quad, cv::Point2d((bgr.cols - 1) / 2.0, (bgr.rows - 1) / 2.0), longSide);
    QString paperName;
    const bool portrait = ratio < 1;
    if (const auto paper = PaperSize::nearest(ratio)) {
        ratio = portrait ? 1 / paper->proportions() : paper->proportions();
        paperName = paper->name;
    }
    // As many pixels along the sheet as the photo gave its longer side.
    const double heights = std::max(length(quad[3] - quad[0]), length(quad[2] - quad[1]));
    const double widths = std::max(length(quad[1] - quad[0]), length(quad[2] - quad[3]));
    const double tall = portrait ? heights : widths / ratio;
    const int height = std::clamp(static_cast<int>(std::lround(tall)), 1, PaperTools::MaximumSide);
    const int width = std::clamp(static_cast<int>(std::lround(tall * ratio)), 1, PaperTools::MaximumSide);

    // The sheet's corners land a little outside the page handed back, so that the desk beside the
    // sheet's edge (and the edge's blur) is cut off.
    const float margin = static_cast<float>(2 + 0.002 * std::max(width, height));
    const std::vector<cv::Point2f> target{{-margin, -margin},
                                          {width - 1 + margin, -margin},
                                          {width - 1 + margin, height - 1 + margin},
                                          {-margin, height - 1 + margin}};
    // Warped straight into the picture handed back: no copy of a 12 MP page on the way.
    QImage page(width, height, QImage::Format_RGB32);
    if (page.isNull())
        throw std::bad_alloc();
    cv::Mat pixels = CvImage::bgrxView(page);
    cv::Mat source = bgr;
    if (source.channels() == 3)
        cv::cvtColor(bgr, source, cv::COLOR_BGR2BGRA);
    cv::warpPerspective(source, pixels, cv::getPerspectiveTransform(outline, target), pixels.size(),
                        cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    evenOut(pixels);
    CV_Assert(pixels.data == page.constBits());
    return {page, paperName};
}
