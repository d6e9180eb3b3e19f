// 去除笔迹 on a marked A4 exam page at 300 DPI, beside OpenCV alone doing the usual thing: HSV colour
// masks of red and blue, widened, and the whole mask inpainted.
#include "ExamPage.h"
#include "InkFixture.h"
#include "paper/PaperTools.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

namespace {
const QImage& markedPage() {
    static const QImage page = InkFixture::inked(ExamPage::render(ExamPage::A4, 300));
    return page;
}

void BM_RemoveInkOurs(benchmark::State& state) {
    const QImage& page = markedPage();
    try {
        PaperTools::removeInk(page, InkColours::defaults()); // opens the module before the timing
    } catch (const PaperTools::Refused& refused) {
        state.SkipWithError(refused.what());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PaperTools::removeInk(page, InkColours::defaults()));
}
BENCHMARK(BM_RemoveInkOurs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The picture is handed over as OpenCV's own BGR matrix, outside the timing; ours converts from and
// to a QImage inside it.
void BM_RemoveInkOpenCv(benchmark::State& state) {
    const QImage rgb = markedPage().convertToFormat(QImage::Format_RGB888);
    const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar*>(rgb.constBits()),
                       static_cast<size_t>(rgb.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(view, bgr, cv::COLOR_RGB2BGR);
    for (auto _ : state) {
        cv::Mat hsv, red, redHigh, blue, mask, out;
        cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
        cv::inRange(hsv, cv::Scalar(0, 70, 50), cv::Scalar(10, 255, 255), red);
        cv::inRange(hsv, cv::Scalar(170, 70, 50), cv::Scalar(180, 255, 255), redHigh);
        cv::inRange(hsv, cv::Scalar(100, 70, 50), cv::Scalar(130, 255, 255), blue);
        mask = red | redHigh | blue;
        cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
        cv::inpaint(bgr, mask, out, 3, cv::INPAINT_TELEA);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_RemoveInkOpenCv)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
