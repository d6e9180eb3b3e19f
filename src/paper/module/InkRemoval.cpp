#include "paper/module/InkRemoval.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Every decision is taken on the picture as if its paper were white (each pixel divided by its
// paper's colour), so that a tinted sheet, a coloured light or a shadow changes none of them.
// Chroma (largest minus smallest channel) then tells ink from print and paper: black and grey print
// and the paper have little of it. A pen stroke has a lot; the blurred fringe a stroke leaves on
// paper (anti-aliasing, JPEG) has some, and counts only beside a stroke.
constexpr int kStrokeChroma = 30;
// On paper (a bright, nearly colourless place), a thin or see-through stroke that a phone's JPEG has
// washed out keeps less colour; elsewhere (a wooden desk beside the sheet) only strong colour counts.
constexpr int kWashedChroma = 20;
constexpr int kPaperLeast = 150;
constexpr int kPaperTint = 40;
constexpr int kFaintChroma = 8;
// Brightness (of 255) under which a coloured pixel is nearly black, and luma above which it is
// nearly paper.
constexpr int kNearlyBlack = 90;
constexpr int kNearlyPaper = 230;
// The paper is estimated on a picture this many times smaller, in windows this wide there: wider
// than a pen stroke or a printed stroke, narrower than the light changes across a photo.
constexpr int kShrink = 4;
constexpr int kPaperWindow = 11;
// Telea's neighbourhood when print under the ink is filled in, and the tiles it works in (filling the
// whole picture at once would walk every pixel of it for a few strokes).
constexpr double kFillRadius = 3;
constexpr int kTile = 192;

// The hues (degrees) of each ink. Red wraps round 0; orange and yellow (13°–75°) are never ink, so
// a warm light on the paper or a wooden desk (about 25°) is not taken for red.
struct HueRange {
    int from, to;
};
HueRange hues(InkColour colour) {
    switch (colour) {
    case InkColour::Red:
        return {330, 373};
    case InkColour::Blue:
        return {185, 262};
    case InkColour::Green:
        return {75, 170};
    case InkColour::Purple:
        return {262, 330};
    }
    return {0, 0};
}

// What a hue is to the removal: a chosen ink's, one where two chosen inks blend (purple where red
// crosses blue; only beside a stroke), or another. Washed-out colour tells its hue less surely, so
// it counts only well inside a chosen ink's range (Centre).
enum HueRole : uchar { Other, Blend, Chosen, Centre };
constexpr int kCentreMargin = 10;
using HueRoles = std::array<HueRole, 360>;

HueRoles hueRoles(const QList<InkColour>& colours) {
    HueRoles roles{};
    const auto mark = [&](int from, int to, HueRole role) {
        for (int h = from; h < to; ++h)
            roles[static_cast<size_t>(h % 360)] = std::max(roles[static_cast<size_t>(h % 360)], role);
    };
    for (const InkColour colour : colours) {
        mark(hues(colour).from, hues(colour).to, Chosen);
        mark(hues(colour).from + kCentreMargin, hues(colour).to - kCentreMargin, Centre);
    }
    for (const InkColour one : colours)
        for (const InkColour other : colours) {
            // The shorter way round from one's range to the other's.
            const int gap = ((hues(other).from - hues(one).to) % 360 + 360) % 360;
            const int back = ((hues(one).from - hues(other).to) % 360 + 360) % 360;
            if (one != other && gap <= back)
                mark(hues(one).to, hues(one).to + gap, Blend);
        }
    return roles;
}

int hueOf(int b, int g, int r, int high, int chroma) {
    double h;
    if (high == r)
        h = 60.0 * (g - b) / chroma;
    else if (high == g)
        h = 120.0 + 60.0 * (b - r) / chroma;
    else
        h = 240.0 + 60.0 * (r - g) / chroma;
    const int degrees = static_cast<int>(std::lround(h));
    return (degrees % 360 + 360) % 360;
}

int lumaOf(const cv::Vec3b& p) {
    return (29 * p[0] + 150 * p[1] + 77 * p[2]) >> 8;
}

// Pixels of the chosen inks: strokes (strong colour of a chosen hue) and, as candidates for a
// stroke's fringe, two inks' blend (kBlend) and faint colour of a chosen or blended hue
// (kFaintOfInk). False when there is no stroke, as in a black-and-white picture.
constexpr uchar kBlend = 255;
constexpr uchar kFaintOfInk = 128;
// The removal's mask: ink (which may hide print) and a stroke's pale fringe.
constexpr uchar kInk = 255;
constexpr uchar kPale = 128;

bool inkHues(const cv::Mat& seen, const cv::Mat& paper, const HueRoles& roles, cv::Mat& stroke,
             cv::Mat& faint) {
    stroke = cv::Mat(seen.size(), CV_8U, cv::Scalar(0));
    faint = cv::Mat(seen.size(), CV_8U, cv::Scalar(0));
    bool any = false;
    for (int y = 0; y < seen.rows; ++y) {
        const auto* row = seen.ptr<cv::Vec3b>(y);
        const auto* paperRow = paper.ptr<cv::Vec3b>(y);
        auto* strokeRow = stroke.ptr<uchar>(y);
        auto* faintRow = faint.ptr<uchar>(y);
        for (int x = 0; x < seen.cols; ++x) {
            const int b = row[x][0], g = row[x][1], r = row[x][2];
            const int high = std::max({b, g, r});
            const int chroma = high - std::min({b, g, r});
            if (chroma < kFaintChroma)
                continue;
            const HueRole role = roles[static_cast<size_t>(hueOf(b, g, r, high, chroma))];
            // Little colour on a bright pixel is paper's tint; on a dark one it is the print's.
            const cv::Vec3b& under = paperRow[x];
            const bool onPaper =
                std::min({under[0], under[1], under[2]}) >= kPaperLeast &&
                std::max({under[0], under[1], under[2]}) - std::min({under[0], under[1], under[2]}) <
                    kPaperTint;
            const bool washed = onPaper && role == Centre && chroma >= kWashedChroma && chroma * 8 >= high;
            const bool strong = washed || (chroma >= kStrokeChroma && chroma * 4 >= high);
            if (strong && role >= Chosen) {
                strokeRow[x] = kInk;
                any = true;
            } else if (role != Other) {
                faintRow[x] = strong ? kBlend : kFaintOfInk;
            }
        }
    }
    return any;
}

// The paper's colour around every place: the brightest of each channel in a window wider than the
// strokes (ink and print are darker than their paper in every channel), smoothed.
cv::Mat paperColour(const cv::Mat& bgr) {
    cv::Mat small;
    cv::resize(bgr, small, cv::Size((bgr.cols + kShrink - 1) / kShrink, (bgr.rows + kShrink - 1) / kShrink),
               0, 0, cv::INTER_AREA);
    cv::dilate(small, small, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kPaperWindow, kPaperWindow)));
    cv::blur(small, small, cv::Size(kPaperWindow, kPaperWindow));
    cv::Mat paper;
    cv::resize(small, paper, bgr.size(), 0, 0, cv::INTER_LINEAR);
    return paper;
}

// Strokes that are neither ink nor its fringe. Where a pen crosses the print, the ink on the toner
// looks nearly black: dark in every channel (a pen's colour keeps one channel bright); that is
// print, kept as it is. Colour nearly as bright as the paper is a tint. False when no stroke is left.
bool leaveNonInk(const cv::Mat& seen, cv::Mat& ink) {
    bool any = false;
    for (int y = 0; y < seen.rows; ++y) {
        const auto* row = seen.ptr<cv::Vec3b>(y);
        auto* inkRow = ink.ptr<uchar>(y);
        for (int x = 0; x < seen.cols; ++x)
            if (inkRow[x]) {
                if (std::max({row[x][0], row[x][1], row[x][2]}) < kNearlyBlack ||
                    lumaOf(row[x]) > kNearlyPaper)
                    inkRow[x] = 0;
                else
                    any = true;
            }
    }
    return any;
}

// How far print may lie hidden under the ink: about a stroke's width (area over half its outline).
int strokeWidth(const cv::Mat& mask) {
    cv::Mat inner;
    cv::erode(mask, inner, cv::Mat());
    const double area = cv::countNonZero(mask);
    const double outline = area - cv::countNonZero(inner);
    if (outline <= 0)
        return 2;
    return std::clamp(static_cast<int>(std::lround(2 * area / outline)), 2, 16);
}

// A stroke's fringe on the paper (anti-aliasing, a JPEG's blur and ringing, where two inks cross)
// goes with it. Faint colour of the ink darker than halfway to black is print the stroke touches;
// other pixels beside a stroke are its fringe when they are nearly paper, and become paper without
// hiding print (kPale).
void addFringe(const cv::Mat& seen, const cv::Mat& faint, int reach, cv::Mat& ink) {
    cv::Mat near;
    cv::dilate(ink, near,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    for (int y = 0; y < seen.rows; ++y) {
        const auto* row = seen.ptr<cv::Vec3b>(y);
        const auto* faintRow = faint.ptr<uchar>(y);
        const auto* nearRow = near.ptr<uchar>(y);
        auto* inkRow = ink.ptr<uchar>(y);
        for (int x = 0; x < seen.cols; ++x)
            if (nearRow[x] && !inkRow[x]) {
                const int luma = lumaOf(row[x]);
                if (faintRow[x] == kBlend || (faintRow[x] == kFaintOfInk && luma >= 128))
                    inkRow[x] = kInk;
                else if (luma >= 192)
                    inkRow[x] = kPale;
            }
    }
}

// The ink that may hide print: within reach of the print beside it (dark pixels that are not ink).
cv::Mat hidingPrint(const cv::Mat& seen, const cv::Mat& ink, int reach) {
    cv::Mat print(seen.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < seen.rows; ++y) {
        const auto* row = seen.ptr<cv::Vec3b>(y);
        const auto* inkRow = ink.ptr<uchar>(y);
        auto* printRow = print.ptr<uchar>(y);
        for (int x = 0; x < seen.cols; ++x)
            if (!inkRow[x] && lumaOf(row[x]) < 128)
                printRow[x] = 255;
    }
    cv::Mat hiding;
    cv::dilate(print, hiding,
               cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    cv::Mat solid;
    cv::threshold(ink, solid, kPale, 255, cv::THRESH_BINARY);
    cv::bitwise_and(hiding, solid, hiding);
    return hiding;
}

// Telea's inpainting of `mask` in `picture`, tile by tile, only where the mask has pixels.
void fillIn(cv::Mat& picture, const cv::Mat& mask, int margin) {
    for (int top = 0; top < picture.rows; top += kTile)
        for (int left = 0; left < picture.cols; left += kTile) {
            const cv::Rect tile(left, top, std::min(kTile, picture.cols - left),
                                std::min(kTile, picture.rows - top));
            if (cv::countNonZero(mask(tile)) == 0)
                continue;
            const cv::Rect around = (tile + cv::Size(2 * margin, 2 * margin) - cv::Point(margin, margin)) &
                                    cv::Rect(0, 0, picture.cols, picture.rows);
            cv::Mat filled;
            cv::inpaint(picture(around), mask(around), filled, kFillRadius, cv::INPAINT_TELEA);
            filled(cv::Rect(tile.tl() - around.tl(), tile.size())).copyTo(picture(tile));
        }
}

// Filling in also draws print out of the ink where print only touched the stroke, faintly; what
// comes out nearly paper (above four fifths of its brightness) is paper.
void settle(cv::Mat& picture, const cv::Mat& paper, const cv::Mat& filled) {
    for (int y = 0; y < picture.rows; ++y) {
        auto* row = picture.ptr<cv::Vec3b>(y);
        const auto* paperRow = paper.ptr<cv::Vec3b>(y);
        const auto* filledRow = filled.ptr<uchar>(y);
        for (int x = 0; x < picture.cols; ++x)
            if (filledRow[x] && 5 * lumaOf(row[x]) > 4 * lumaOf(paperRow[x]))
                row[x] = paperRow[x];
    }
}
} // namespace

cv::Mat InkRemoval::remove(const cv::Mat& bgr, const QList<InkColour>& colours) {
    cv::Mat out = bgr.clone();
    const cv::Mat paper = paperColour(bgr);
    cv::Mat seen;
    cv::divide(bgr, paper, seen, 255.0);
    cv::Mat ink, faint;
    if (!inkHues(seen, paper, hueRoles(colours), ink, faint) || !leaveNonInk(seen, ink))
        return out;
    const int reach = strokeWidth(ink) + 2;
    addFringe(seen, faint, reach, ink);

    // The ink becomes paper; print it hid is restored from the print around it, only where print
    // meets the ink.
    const cv::Mat hiding = hidingPrint(seen, ink, reach);
    paper.copyTo(out, ink);
    fillIn(out, hiding, reach + static_cast<int>(kFillRadius) + 2);
    settle(out, paper, hiding);
    return out;
}
