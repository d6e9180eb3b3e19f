// Bleaching and Lanczos-3 resizing beside OpenCV, and the memory of a view's undo history.
#include "Compare.h"
#include "platform/imageview/ImageEditorOperations.h"
#include "platform/imageview/ImageView.h"
#include "platform/imaging/ImageProcessing.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <cstdio>
#include <random>

#ifdef QUIRE_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// A screenshot of a page: shaded paper, lines of text, a few figures and some noise.
QImage screenshotLike(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient shade(0, 0, w, h);
    shade.setColorAt(0, QColor(236, 233, 226));
    shade.setColorAt(1, QColor(190, 188, 182));
    p.fillRect(img.rect(), shade);
    QFont f;
    // Font size is h / 60 pixels but at least 10, and lines are two font heights apart: 36 and 72
    // pixels for the 2160-high image, 18 and 36 for the 1080-high one.
    f.setPixelSize(std::max(10, h / 60));
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    const QString line =
        QStringLiteral("已知函数 f(x) = x^2 - 2ax + 3，求 f(x) 在区间 [0, 2] 上的最小值。 Solve for x.");
    for (int y = f.pixelSize() * 2; y < h; y += f.pixelSize() * 2)
        p.drawText(20, y, line + line);
    p.setPen(QPen(QColor(20, 20, 120), 3));
    for (int i = 0; i < 8; ++i)
        p.drawEllipse(QPoint(w / 9 * (i + 1), h / 2), h / 20, h / 20);
    p.end();
    // A fixed seed of 1 makes the speckles the same on every run; there are w × h / 500 of them,
    // e.g. 16588 for 3840 × 2160, though a position may be hit twice.
    std::mt19937 rng(1);
    for (int i = 0; i < w * h / 500; ++i)
        img.setPixel(int(rng() % unsigned(w)), int(rng() % unsigned(h)), qRgb(60, 60, 60));
    return img;
}

// Each input is drawn once, on first use; main calls both before the benchmarks so drawing is
// never timed.
const QImage& bleachInput() {
    static const QImage img = screenshotLike(3840, 2160);
    return img;
}
const QImage& resizeInput() {
    static const QImage img = screenshotLike(1920, 1080);
    return img;
}

void BM_OursBleach(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageProcessing::Bleach(bleachInput(), 30, 20));
}
BENCHMARK(BM_OursBleach)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OursLanczos(benchmark::State& state) {
    const QImage& src = resizeInput();
    // The argument is a percentage of the source size: 50 gives 960 × 540, 200 gives 3840 × 2160.
    const int w = int(src.width() * state.range(0) / 100);
    const int h = int(src.height() * state.range(0) / 100);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ImageProcessing::Resample(src, w, h, ImageProcessing::ResampleFilter::Lanczos3));
}
// Each of the two arguments runs for at least 2 seconds of measured time.
BENCHMARK(BM_OursLanczos)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef QUIRE_BENCH_OPENCV
// Wraps the image's pixels without copying, four 8-bit channels per pixel with the image's own row
// stride; the const_cast only satisfies the constructor.
cv::Mat wrap(const QImage& img) {
    return cv::Mat(img.height(), img.width(), CV_8UC4, const_cast<uchar*>(img.constBits()),
                   size_t(img.bytesPerLine()));
}

void BM_OpenCvBleach(benchmark::State& state) {
    const cv::Mat src = wrap(bleachInput());
    cv::Mat grey, bw, black, count, speck;
    for (auto _ : state) {
        // RGB32 pixels are 0xffRRGGBB words, which on a little-endian machine lie in memory as B,
        // G, R, A, the order this conversion reads.
        cv::cvtColor(src, grey, cv::COLOR_BGRA2GRAY);
        cv::adaptiveThreshold(grey, bw, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY, 31, 20);
        // Two passes whiten isolated black pixels: the unnormalised 3 × 3 box sum with a zero
        // border counts black pixels around each one, and black pixels counting at most 2,
        // themselves and at most one neighbour, turn white.
        for (int pass = 0; pass < 2; ++pass) {
            cv::threshold(bw, black, 0, 1, cv::THRESH_BINARY_INV); // 1 where black
            cv::boxFilter(black, count, CV_8U, cv::Size(3, 3), cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
            cv::compare(count, 2, speck, cv::CMP_LE);
            cv::bitwise_and(speck, black, speck);
            bw.setTo(255, speck);
        }
        benchmark::DoNotOptimize(bw.data);
    }
}
BENCHMARK(BM_OpenCvBleach)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OpenCvLanczos(benchmark::State& state) {
    const cv::Mat src = wrap(resizeInput());
    const cv::Size size(int(src.cols * state.range(0) / 100), int(src.rows * state.range(0) / 100));
    cv::Mat out;
    for (auto _ : state) {
        cv::resize(src, out, size, 0, 0, cv::INTER_LANCZOS4);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvLanczos)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

// The second field of /proc/self/statm is resident pages, turned into bytes at 4096 per page;
// where the file cannot be opened the result is 0.
long residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4096 : 0;
}

// A 1920 x 1080 page with five placed objects, each an undo step, beside the picture alone.
void printHistoryMemory() {
    const QImage picture = screenshotLike(1920, 1080).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // 1920 × 1080 at 4 bytes per pixel: 8,294,400 bytes, about 7.9 MiB, the denominator of the
    // printed ratio.
    const double pictureBytes = double(picture.sizeInBytes());
    const long before = residentBytes();
    {
        ImageView view;
        ImageEditorOperations ops;
        ops.attachView(&view);
        ops.setCurImg(&view);
        view.image().setImage(picture.copy());
        ops.Draw_Ractangle();
        for (int i = 0; i < 5; ++i)
            view.placeObject(QPointF(100 * i, 100), QPointF(100 * i + 80, 180));
        const long after = residentBytes();
        const double held = double(view.image().pixelMemory());
        std::printf(
            "view history memory: ours %.1f MiB (resident growth %.1f MiB), picture %.1f MiB, ratio %.2f "
            "(target < 3.00, %d undo steps)\n",
            held / 1048576.0, double(after - before) / 1048576.0, pictureBytes / 1048576.0,
            held / pictureBytes, view.image().undoCount());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef QUIRE_BENCH_OPENCV
    cv::setNumThreads(1); // ours runs on one thread; compare like with like
#endif
    bleachInput();
    resizeInput();
    printHistoryMemory();
    // Lanczos sides are named with their argument, as in "BM_OursLanczos/50"; built without
    // OpenCV, the OpenCV benchmarks do not exist, so all three comparisons print FAILED and the
    // result is 1.
    return RunComparisons(
        argc, argv,
        {{"bleach 3840x2160", "BM_OursBleach", "BM_OpenCvBleach", "OpenCV adaptiveThreshold", 1.5},
         {"lanczos3 1920x1080 to half", "BM_OursLanczos/50", "BM_OpenCvLanczos/50", "OpenCV INTER_LANCZOS4",
          1.0},
         {"lanczos3 1920x1080 to double", "BM_OursLanczos/200", "BM_OpenCvLanczos/200",
          "OpenCV INTER_LANCZOS4", 1.0}});
}
