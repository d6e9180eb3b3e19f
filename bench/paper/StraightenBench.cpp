// 拉直页面 on a 12 MP phone photo of an exam page, beside the same steps done with OpenCV on the whole
// picture: grey, Canny edges, the largest contour as a quadrilateral, a perspective warp.
#include "Compare.h"
#include "ExamPage.h"
#include "PhotoFixture.h"
#include "paper/PaperTools.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>

namespace {
// 4000 × 3000: a phone's 12 MP photo of an A4 page printed at 300 dpi.
const PhotoFixture::Photo& photo() {
    static const PhotoFixture::Photo made = [] {
        PhotoFixture::Shot shot;
        shot.size = QSize(4000, 3000);
        return PhotoFixture::take(ExamPage::render(ExamPage::A4, 300), shot);
    }();
    return made;
}

void BM_StraightenOurs(benchmark::State& state) {
    const QImage& picture = photo().picture;
    for (auto _ : state) {
        const PaperTools::Straightened straightened = PaperTools::straightenFound(picture);
        if (straightened.page.size() == picture.size())
            state.SkipWithError("no page found");
        benchmark::DoNotOptimize(straightened.page.constBits());
    }
}
BENCHMARK(BM_StraightenOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The photo as OpenCV's own reader would give it: 8-bit BGR.
const cv::Mat& photoBgr() {
    static const cv::Mat made = [] {
        const QImage rgb = photo().picture.convertToFormat(QImage::Format_RGB888);
        const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                           static_cast<size_t>(rgb.bytesPerLine()));
        cv::Mat bgr;
        cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
        return bgr;
    }();
    return made;
}

double distance(cv::Point2f a, cv::Point2f b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

void BM_StraightenOpenCv(benchmark::State& state) {
    const cv::Mat& bgr = photoBgr();
    for (auto _ : state) {
        cv::Mat grey, edges;
        cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
        cv::Canny(grey, edges, 50, 150);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        if (contours.empty()) {
            state.SkipWithError("no contour");
            break;
        }
        const auto largest =
            std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
                return cv::contourArea(a) < cv::contourArea(b);
            });
        std::vector<cv::Point> approx;
        cv::approxPolyDP(*largest, approx, 0.02 * cv::arcLength(*largest, true), true);
        std::vector<cv::Point2f> quad;
        if (approx.size() == 4) {
            for (const cv::Point& p : approx)
                quad.emplace_back(p);
        } else { // the textbook fallback: the contour's smallest enclosing rectangle
            cv::Point2f box[4];
            cv::minAreaRect(*largest).points(box);
            quad.assign(box, box + 4);
        }
        // Top-left has the smallest x + y, bottom-right the largest; top-right the smallest y - x.
        std::sort(quad.begin(), quad.end(), [](auto a, auto b) { return a.x + a.y < b.x + b.y; });
        if (quad[1].y - quad[1].x > quad[2].y - quad[2].x)
            std::swap(quad[1], quad[2]);
        const std::vector<cv::Point2f> ordered{quad[0], quad[1], quad[3], quad[2]};
        const int width =
            static_cast<int>(std::max(distance(ordered[0], ordered[1]), distance(ordered[3], ordered[2])));
        const int height =
            static_cast<int>(std::max(distance(ordered[0], ordered[3]), distance(ordered[1], ordered[2])));
        const std::vector<cv::Point2f> target{
            {0, 0}, {width - 1.0f, 0}, {width - 1.0f, height - 1.0f}, {0, height - 1.0f}};
        cv::Mat page;
        cv::warpPerspective(bgr, page, cv::getPerspectiveTransform(ordered, target), cv::Size(width, height));
        benchmark::DoNotOptimize(page.data);
    }
}
BENCHMARK(BM_StraightenOpenCv)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
