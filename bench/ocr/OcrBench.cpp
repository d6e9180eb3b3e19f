// A second recognition of the same picture beside the first, whose time includes starting the
// engine: the page keeps one engine per language so that only the first one pays for it. And the
// recognition test set read by PP-OCR beside Tesseract's fallback path, with both error rates.
#include "Compare.h"
#include "ExamLines.h"
#include "TextPicture.h"
#include "recognition/OcrEngine.h"
#include "recognition/OcrPicture.h"

#include <QGuiApplication>

namespace {
QImage g_picture;

void recognise(OcrEngine& engine, benchmark::State& state) {
    const QString text = engine.RecognizeText(g_picture, OcrLanguage::Chinese, true);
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

// Every line of the test set as the page hands it over; the character error rate in percent.
double g_rates[2] = {-1, -1};
void readExamLines(benchmark::State& state, OcrEngineChoice choice) {
    OcrEngine engine({}, choice);
    QList<QImage> pictures;
    const QList<ExamLines::Sample> samples = ExamLines::AllSamples();
    for (const ExamLines::Sample& sample : samples)
        pictures.append(OcrPicture::Enlarge(ExamLines::Load(sample), 300));
    // Started outside the timing, as the page starts it once.
    engine.Recognize(pictures.first(), OcrLanguage::Chinese);
    for (auto _ : state) {
        ExamLines::Errors errors;
        for (qsizetype i = 0; i < samples.size(); ++i) {
            QString text;
            try {
                text = engine.Recognize(pictures[i], OcrLanguage::Chinese).text;
            } catch (const OcrEngine::Refused&) {
            }
            errors += ExamLines::Compare(ExamLines::kLines[samples[i].line], text);
        }
        g_rates[choice == OcrEngineChoice::PpOcr ? 0 : 1] = 100 * errors.rate();
    }
}
void BM_PpOcrExamLines(benchmark::State& state) {
    readExamLines(state, OcrEngineChoice::PpOcr);
}
void BM_TesseractExamLines(benchmark::State& state) {
    readExamLines(state, OcrEngineChoice::Tesseract);
}

BENCHMARK(BM_FirstRecognition)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PpOcrExamLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TesseractExamLines)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecondRecognition)->Iterations(5)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The test set and the built models, where bench/run leaves them.
    if (qEnvironmentVariableIsEmpty("QUIRE_SOURCE_DIR"))
        qputenv("QUIRE_SOURCE_DIR", QUIRE_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("QUIRE_PPOCR_MODELS") && !qEnvironmentVariableIsEmpty("QUIRE_OUTPUT_DIR"))
        qputenv("QUIRE_PPOCR_MODELS", qgetenv("QUIRE_OUTPUT_DIR") + "/ppocr");
    if (qEnvironmentVariableIsEmpty("QUIRE_PPOCR_MODULE") && !qEnvironmentVariableIsEmpty("QUIRE_OUTPUT_DIR"))
        qputenv("QUIRE_PPOCR_MODULE", qgetenv("QUIRE_OUTPUT_DIR") + "/libquire_ppocr.so");
    QGuiApplication app(argc, argv);
    // Two lines of Chinese at screen size, enlarged as the recognition page enlarges them.
    g_picture = OcrPicture::Enlarge(TextPicture(kChineseLines), 300);
    const int rc = RunComparisons(
        argc, argv,
        {{"ocr second recognition", "BM_SecondRecognition", "BM_FirstRecognition",
          "first recognition (engine start-up included)", 0.7},
         {"ocr exam lines", "BM_PpOcrExamLines", "BM_TesseractExamLines", "Tesseract fallback", 6.0}});
    std::printf("ocr error rates: ours PP-OCR %.2f %%, Tesseract fallback %.2f %% (character error rate on "
                "the %lld exam lines)\n",
                g_rates[0], g_rates[1], qlonglong(ExamLines::AllSamples().size()));
    return rc;
}
