// A second recognition of the same picture beside the first, whose time includes starting the
// engine: the page keeps one engine per language so that only the first one pays for it.
#include "Compare.h"
#include "TextPicture.h"
#include "recognition/OcrEngine.h"
#include "recognition/OcrPicture.h"

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {
QImage g_picture;
std::unique_ptr<QTemporaryDir> g_dir;

QString bitmapFile() {
    return g_dir->filePath(QStringLiteral("tmpOCRimgTiMu.bmp"));
}

void recognise(OcrEngine& engine, benchmark::State& state) {
    const QString text = engine.RecognizeText(g_picture, bitmapFile(), OcrLanguage::Chinese, true);
    if (text != kChineseLines.join(QStringLiteral("\r\n")))
        state.SkipWithError("wrong text");
    benchmark::DoNotOptimize(text);
}

void BM_FirstRecognition(benchmark::State& state) {
    for (auto _ : state) {
        OcrEngine engine; // started by its first recognition
        recognise(engine, state);
    }
}

void BM_SecondRecognition(benchmark::State& state) {
    OcrEngine engine;
    recognise(engine, state);
    for (auto _ : state)
        recognise(engine, state);
}

BENCHMARK(BM_FirstRecognition)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondRecognition)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_dir = std::make_unique<QTemporaryDir>();
    // Two lines of Chinese at screen size, enlarged as the recognition page enlarges them.
    g_picture = OcrPicture::Enlarge(TextPicture(kChineseLines), 300);
    const int rc = RunComparisons(argc, argv,
                                  {{"ocr second recognition", "BM_SecondRecognition", "BM_FirstRecognition",
                                    "first recognition (engine start-up included)", 0.7}});
    g_dir.reset();
    return rc;
}
