#include "paper/module/PageFinder.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {
// The page is looked for on a copy this long: enough to see a sheet, cheap even for a 12 MP photo.
// The corners are then set on the full picture along the sheet's edges.
constexpr int WorkingSide = 900;
// A sheet smaller than this part of the photo is not what the pupil photographed.
constexpr double MinimumArea = 0.15;
// A page whose every corner lies this close to the picture's (as parts of its sides) fills it: a
// scan, or a photo already cropped, left as it is.
constexpr double FillsPicture = 0.02;
// Paper inside the sheet found: mostly bright and colourless.
constexpr double MinimumPaper = 0.75;
// Edge points per side, and the least step of whiteness across the sheet's edge that counts.
constexpr int EdgeSamples = 60;
constexpr double MinimumStep = 30;
// How far (pixels) an edge point may lie from its side's line and still count as on it.
constexpr double OnLine = 2;

using Quad = std::array<cv::Point2d, 4>;

// Paper is bright and has no colour; a desk, a hand or a book's cover is rarely both. Whiteness is
// the darkest channel less the colourfulness (brightest minus darkest channel), at least 0.
inline int whiteness(const uchar* bgr) {
    const int low = std::min({bgr[0], bgr[1], bgr[2]});
    const int high = std::max({bgr[0], bgr[1], bgr[2]});
    return std::max(0, 2 * low - high);
}

cv::Mat whitenessOf(const cv::Mat& picture) {
    const int channels = picture.channels();
    cv::Mat white(picture.size(), CV_8U);
    for (int y = 0; y < picture.rows; ++y) {
        const uchar* from = picture.ptr(y);
        uchar* to = white.ptr(y);
        for (int x = 0; x < picture.cols; ++x)
            to[x] = static_cast<uchar>(whiteness(from + channels * x));
    }
    return white;
}

// Whiteness between pixels (bilinear), the picture's border repeated outside it.
double whitenessAt(const cv::Mat& bgr, cv::Point2d at) {
    const int channels = bgr.channels();
    const double x = std::clamp(at.x, 0.0, bgr.cols - 1.0);
    const double y = std::clamp(at.y, 0.0, bgr.rows - 1.0);
    const int x0 = std::min(static_cast<int>(x), bgr.cols - 2 < 0 ? 0 : bgr.cols - 2);
    const int y0 = std::min(static_cast<int>(y), bgr.rows - 2 < 0 ? 0 : bgr.rows - 2);
    const int x1 = std::min(x0 + 1, bgr.cols - 1);
    const int y1 = std::min(y0 + 1, bgr.rows - 1);
    const double fx = x - x0;
    const double fy = y - y0;
    const double top =
        (1 - fx) * whiteness(bgr.ptr(y0) + channels * x0) + fx * whiteness(bgr.ptr(y0) + channels * x1);
    const double bottom =
        (1 - fx) * whiteness(bgr.ptr(y1) + channels * x0) + fx * whiteness(bgr.ptr(y1) + channels * x1);
    return (1 - fy) * top + fy * bottom;
}

// The four corners in reading order (top-left, top-right, bottom-right, bottom-left) as the photo
// shows them: clockwise on the screen, starting from the one nearest the picture's top-left.
Quad ordered(const std::vector<cv::Point>& points) {
    Quad quad;
    for (size_t i = 0; i < 4; ++i)
        quad[i] = cv::Point2d(points[i]);
    double area = 0;
    for (size_t i = 0; i < 4; ++i)
        area += quad[i].x * quad[(i + 1) % 4].y - quad[(i + 1) % 4].x * quad[i].y;
    if (area < 0)
        std::reverse(quad.begin(), quad.end());
    const auto first = std::min_element(quad.begin(), quad.end(),
                                        [](const auto& a, const auto& b) { return a.x + a.y < b.x + b.y; });
    std::rotate(quad.begin(), first, quad.end());
    return quad;
}

// The largest bright, colourless, four-cornered shape on the small copy, if it looks like a sheet.
std::optional<Quad> sheetOn(const cv::Mat& small) {
    cv::Mat white = whitenessOf(small);
    cv::medianBlur(white, white, 5); // print and desk grain away
    cv::Mat mask;
    cv::threshold(white, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const cv::Mat round = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, round);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, round);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    if (contours.empty())
        return std::nullopt;
    const auto largest = std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
        return cv::contourArea(a) < cv::contourArea(b);
    });
    std::vector<cv::Point> hull;
    cv::convexHull(*largest, hull);
    const double perimeter = cv::arcLength(hull, true);
    std::vector<cv::Point> corners;
    for (double part = 0.01; part <= 0.1 && corners.size() != 4; part += 0.01)
        cv::approxPolyDP(hull, corners, part * perimeter, true);
    if (corners.size() != 4 || !cv::isContourConvex(corners))
        return std::nullopt;
    if (cv::contourArea(corners) < MinimumArea * small.cols * small.rows)
        return std::nullopt;

    // Mostly paper inside: not the outline around two bright things and the desk between them.
    cv::Mat inside = cv::Mat::zeros(small.size(), CV_8U);
    cv::fillConvexPoly(inside, corners, cv::Scalar(255));
    const double insideArea = cv::countNonZero(inside);
    cv::Mat paper;
    cv::bitwise_and(mask, inside, paper);
    if (cv::countNonZero(paper) < MinimumPaper * insideArea)
        return std::nullopt;
    return ordered(corners);
}

// Where the sheet's edge crosses the line from `from` outwards along `normal`, within `reach`
// pixels either side: the steepest fall of whiteness, to a fraction of a pixel.
std::optional<cv::Point2d> edgeAcross(const cv::Mat& bgr, cv::Point2d from, cv::Point2d normal, int reach) {
    std::vector<double> profile(static_cast<size_t>(2 * reach + 1));
    for (int s = -reach; s <= reach; ++s)
        profile[static_cast<size_t>(s + reach)] = whitenessAt(bgr, from + s * normal);
    size_t best = 0;
    double steepest = 0;
    for (size_t i = 2; i + 2 < profile.size(); ++i) {
        const double fall = profile[i - 2] + profile[i - 1] - profile[i + 1] - profile[i + 2];
        if (fall > steepest) {
            steepest = fall;
            best = i;
        }
    }
    if (best == 0 || steepest < 2 * MinimumStep)
        return std::nullopt;
    // The sheet's edge is a step that stays down; a line of print on the paper falls and rises again.
    const auto mean = [&](size_t from, size_t to) {
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += profile[i];
        return sum / static_cast<double>(to - from);
    };
    if (mean(0, best - 1) - mean(best + 2, profile.size()) < MinimumStep)
        return std::nullopt;
    // The fall's peak between samples: a parabola through it and its neighbours.
    const auto fallAt = [&](size_t i) {
        return profile[i - 1] + (i >= 2 ? profile[i - 2] : profile[i - 1]) - profile[i + 1] -
               (i + 2 < profile.size() ? profile[i + 2] : profile[i + 1]);
    };
    const double before = fallAt(best - 1);
    const double after = fallAt(best + 1);
    const double curve = before - 2 * steepest + after;
    const double shift = curve < 0 ? std::clamp(0.5 * (before - after) / curve, -0.5, 0.5) : 0.0;
    return from + (static_cast<double>(best) - reach + shift) * normal;
}

// A side's line through the edge points found along it: a point on it and its direction.
std::optional<cv::Vec4d> sideLine(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, int reach) {
    const cv::Point2d along = b - a;
    const double length = std::hypot(along.x, along.y);
    if (length < 1)
        return std::nullopt;
    const cv::Point2d normal(along.y / length, -along.x / length); // outwards: the corners go clockwise
    std::vector<cv::Point2f> points;
    for (int i = 0; i < EdgeSamples; ++i) {
        // The middle of the side: the corners' own neighbourhood is where the coarse sides are worst.
        const double t = 0.1 + 0.8 * i / (EdgeSamples - 1);
        if (const auto edge = edgeAcross(bgr, a + t * along, normal, reach))
            points.emplace_back(static_cast<float>(edge->x), static_cast<float>(edge->y));
    }
    if (points.size() < EdgeSamples / 3)
        return std::nullopt;
    cv::Vec4f line;
    cv::fitLine(points, line, cv::DIST_HUBER, 0, 0.01, 0.01);
    // Most of the points on one straight line: a sheet's side, not steps scattered over the print.
    const auto onLine = std::count_if(points.begin(), points.end(), [&](const cv::Point2f& p) {
        return std::abs((p.x - line[2]) * line[1] - (p.y - line[3]) * line[0]) <= OnLine;
    });
    if (onLine < EdgeSamples / 3)
        return std::nullopt;
    return cv::Vec4d(line[2], line[3], line[0], line[1]);
}

std::optional<cv::Point2d> crossing(const cv::Vec4d& first, const cv::Vec4d& second) {
    const double det = first[2] * second[3] - first[3] * second[2];
    if (std::abs(det) < 1e-9)
        return std::nullopt;
    const double t = ((second[0] - first[0]) * second[3] - (second[1] - first[1]) * second[2]) / det;
    return cv::Point2d(first[0] + t * first[2], first[1] + t * first[3]);
}

// Whether a side runs along the picture's border: a sheet that goes on beyond the photo.
bool alongBorder(const cv::Mat& bgr, cv::Point2d a, cv::Point2d b, int reach) {
    const auto near = [reach](double value, double border) { return std::abs(value - border) <= reach; };
    return (near(a.x, 0) && near(b.x, 0)) || (near(a.y, 0) && near(b.y, 0)) ||
           (near(a.x, bgr.cols - 1) && near(b.x, bgr.cols - 1)) ||
           (near(a.y, bgr.rows - 1) && near(b.y, bgr.rows - 1));
}

// The corners where the sides fitted to the sheet's edges on the full picture meet. Every side must
// be an edge (or the picture's border): the edge of a shadow or of the light is not a sheet's. A
// corner that moved further than the coarse one can be off stays where it was.
std::optional<Quad> refined(const cv::Mat& bgr, const Quad& coarse, int reach) {
    std::array<cv::Vec4d, 4> sides;
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2d a = coarse[i], b = coarse[(i + 1) % 4];
        if (const auto line = sideLine(bgr, a, b, reach))
            sides[i] = *line;
        else if (alongBorder(bgr, a, b, reach))
            sides[i] = cv::Vec4d(a.x, a.y, b.x - a.x, b.y - a.y);
        else
            return std::nullopt;
    }
    Quad corners = coarse;
    for (size_t i = 0; i < 4; ++i) {
        if (const auto meet = crossing(sides[(i + 3) % 4], sides[i])) {
            const cv::Point2d moved = *meet - coarse[i];
            if (std::hypot(moved.x, moved.y) <= 3.0 * reach)
                corners[i] = *meet;
        }
    }
    return corners;
}
} // namespace

PageCorners PageFinder::find(const cv::Mat& bgr) {
    CV_Assert(bgr.type() == CV_8UC3 || bgr.type() == CV_8UC4);
    const PageCorners none = PageCorners::pictureCorners(QSize(bgr.cols, bgr.rows));
    if (bgr.empty())
        return none;
    // One pixel for every `factor` along each side (the last few columns and rows left out), read
    // between neighbours: averaging all of a 12 MP photo's pixels costs more than the rest of the
    // search, and the desk's grain and the print are smoothed away below anyway.
    const int factor = (std::max(bgr.cols, bgr.rows) + WorkingSide - 1) / WorkingSide;
    cv::Mat small;
    if (factor > 1)
        cv::resize(bgr(cv::Rect(0, 0, bgr.cols / factor * factor, bgr.rows / factor * factor)), small,
                   cv::Size(bgr.cols / factor, bgr.rows / factor), 0, 0, cv::INTER_LINEAR);
    else
        small = bgr;
    const std::optional<Quad> sheet = sheetOn(small);
    if (!sheet)
        return none;

    Quad coarse;
    for (size_t i = 0; i < 4; ++i)
        coarse[i] = ((*sheet)[i] + cv::Point2d(0.5, 0.5)) * factor - cv::Point2d(0.5, 0.5);
    // The coarse sides are off by a few pixels of the small copy.
    const int reach = 4 * factor + 4;
    const std::optional<Quad> corners = refined(bgr, coarse, reach);
    if (!corners)
        return none;

    PageCorners found{{}, true};
    bool fills = true;
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2d& corner = (*corners)[i];
        found.points[i] = QPointF(corner.x, corner.y);
        fills = fills && std::abs(corner.x - none.points[i].x()) <= FillsPicture * bgr.cols &&
                std::abs(corner.y - none.points[i].y()) <= FillsPicture * bgr.rows;
    }
    return fills ? none : found;
}
