// Character error rates of both engines on the committed exam lines, and the fallback to Tesseract.
#include "ExamLines.h"
#include "TextPicture.h"
#include "recognition/OcrEngine.h"
#include "recognition/OcrPicture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {
// The picture as the recognition page hands it over: enlarged from the screen's 300 DPI.
QImage asRecognised(const ExamLines::Sample& sample) {
    // EXPECT rather than ASSERT, so a missing file marks the test failed but the null picture
    // still goes on to be read, and that sample then counts as errors.
    const QImage picture = ExamLines::Load(sample);
    EXPECT_FALSE(picture.isNull()) << sample.fileName().toStdString();
    return OcrPicture::Enlarge(picture, 300);
}

// Error counts pooled over all samples, and the same counts split by the sample's pixel size;
// std::map keeps the sizes ordered, so the printed summary runs from the smallest size to the
// largest.
struct Rates {
    ExamLines::Errors all;
    std::map<int, ExamLines::Errors> bySize;
};

// Reads every sample as Chinese. A refusal becomes a reading of "(refused: …)", so it counts as
// edits against the truth instead of ending the loop. Each line with any edit is printed with its
// reading.
Rates measure(OcrEngine& engine, const QList<ExamLines::Sample>& samples) {
    Rates rates;
    for (const ExamLines::Sample& sample : samples) {
        QString reading;
        try {
            reading = engine.Recognize(asRecognised(sample), OcrLanguage::Chinese).text;
        } catch (const OcrEngine::Refused& e) {
            reading = QStringLiteral("(refused: %1)").arg(QString::fromUtf8(e.what()));
        }
        // The truth comes from kLines at the sample's line index. Errors are summed with +=, so
        // rate() is taken from pooled counts, not averaged over lines.
        const ExamLines::Errors errors = ExamLines::Compare(ExamLines::kLines[sample.line], reading);
        if (errors.edits > 0)
            std::printf("  %s: %s\n", qPrintable(sample.fileName()), qPrintable(reading));
        rates.all += errors;
        // operator[] creates a default Errors the first time a size appears.
        rates.bySize[sample.pixelSize] += errors;
    }
    std::printf("overall %.2f %%", 100 * rates.all.rate());
    for (const auto& [size, errors] : rates.bySize)
        std::printf(", %d px %.2f %%", size, 100 * errors.rate());
    std::printf("\n");
    return rates;
}
} // namespace

// Compare folds full-width punctuation and superscripts to their plain forms and ignores blanks.
// It counts a dropped or substituted character as one edit each, and an empty reading as one edit
// per truth character, e.g. 三角形 against nothing gives 3.
TEST(RecognitionQuality, ErrorRateCountsFoldedCharacters) {
    const struct {
        QString truth, reading;
        qsizetype edits;
    } cases[] = {
        {QStringLiteral("A．3　B．2"), QStringLiteral("A.3 B.2"), 0}, // full width folds, blanks ignored
        {QStringLiteral("（　）"), QStringLiteral("()"), 0},
        {QStringLiteral("x²"), QStringLiteral("x2"), 0},
        {QStringLiteral("三角形"), QStringLiteral("三角"), 1},
        {QStringLiteral("三角形"), QStringLiteral("三用形"), 1},
        {QStringLiteral("三角形"), QString(), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExamLines::Compare(c.truth, c.reading).edits, c.edits) << qPrintable(c.reading);
}

TEST(RecognitionQuality, PpOcrReadsExamLines) {
    OcrEngine engine({}, OcrEngineChoice::PpOcr);
    // False when the models cannot be loaded from the folder the build names.
    ASSERT_TRUE(engine.loadPpOcr()) << "the build puts the rewritten models in QUIRE_PPOCR_MODELS";
    const Rates rates = measure(engine, ExamLines::AllSamples());
    // lastEngine names the engine that read the last sample.
    EXPECT_EQ(engine.lastEngine(), QStringLiteral("PP-OCRv4"));
    EXPECT_LT(rates.all.rate(), 0.04);
    // at() fails the test by throwing if no sample is 14 px; smaller text gets a looser bound than
    // the overall 4 %.
    EXPECT_LT(rates.bySize.at(14).rate(), 0.06);
}

TEST(RecognitionQuality, TesseractFallbackReadsExamLines) {
    OcrEngine engine({}, OcrEngineChoice::Tesseract);
    const Rates rates = measure(engine, ExamLines::AllSamples());
    EXPECT_EQ(engine.lastEngine(), QStringLiteral("Tesseract"));
    // The fallback is held to a looser bound than PP-OCR's 4 %.
    EXPECT_LT(rates.all.rate(), 0.10);
}

// "保存段落格式" keeps the gap between answer options as a full-width space (PP-OCR's model reads
// it as nothing; the engine finds it in the picture). Counted over every option line of the set.
TEST(RecognitionQuality, KeptFormatKeepsTheGapsBetweenOptions) {
    OcrEngine engine({}, OcrEngineChoice::PpOcr);
    int right = 0;
    int all = 0;
    for (const ExamLines::Sample& sample : ExamLines::AllSamples()) {
        const QString& truth = ExamLines::kLines[sample.line];
        // Only lines whose truth starts with 'A' are option lines.
        if (!truth.startsWith(u'A'))
            continue;
        const QString kept = OcrEngine::ResultText(
            engine.Recognize(asRecognised(sample), OcrLanguage::Chinese), OcrLanguage::Chinese, true);
        ++all;
        // Only the count of full-width spaces is compared, not where they stand.
        if (kept.count(QChar(0x3000)) == truth.count(QChar(0x3000)))
            ++right;
        else
            std::printf("  %s: %s\n", qPrintable(sample.fileName()), qPrintable(kept));
    }
    std::printf("option gaps right in %d of %d lines\n", right, all);
    // 48 option-line samples; a change to the exam set shows up here first.
    EXPECT_EQ(all, 48);
    // Integer arithmetic: 48 * 3 / 4 = 36 lines must be right.
    EXPECT_GE(right, all * 3 / 4);
}

// English keeps the blanks between its words: Tesseract reads it unless PP-OCR is asked for.
TEST(RecognitionQuality, EnglishKeepsItsWordSpaces) {
    // No choice given: the same engine is shown to send English to Tesseract and Chinese to
    // PP-OCR.
    OcrEngine engine;
    for (const int size : ExamLines::kPixelSizes) {
        const ExamLines::Sample sample{12, ExamLines::kFonts[0], size, true};
        EXPECT_EQ(engine.Recognize(asRecognised(sample), OcrLanguage::English).text.trimmed(),
                  ExamLines::kLines[12])
            << size;
        EXPECT_EQ(engine.lastEngine(), QStringLiteral("Tesseract"));
    }
    // Only the start of the Chinese line is checked.
    EXPECT_TRUE(engine.Recognize(asRecognised({0, ExamLines::kFonts[0], 20, false}), OcrLanguage::Chinese)
                    .text.startsWith(QStringLiteral("已知函数")));
    EXPECT_EQ(engine.lastEngine(), QStringLiteral("PP-OCRv4"));
}

// Models missing, or there but unreadable for OpenCV: Tesseract reads instead.
TEST(RecognitionQuality, MissingOrBrokenModelsFallBackToTesseract) {
    const QTemporaryDir empty;
    const QTemporaryDir broken;
    // The three file names the engine looks for, each holding text that is no model.
    for (const char* name : {"det.onnx", "rec_320.onnx", "ppocr_keys_v1.txt"}) {
        QFile file(broken.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a model\n");
    }
    // Drawn here rather than loaded, so this test does not depend on the exam line files.
    const QImage picture = OcrPicture::Enlarge(TextPicture(kChineseLines), 300);
    for (const QTemporaryDir* models : {&empty, &broken}) {
        SCOPED_TRACE(models == &empty ? "missing" : "broken");
        OcrEngine automatic({}, OcrEngineChoice::Automatic, models->path());
        EXPECT_FALSE(automatic.loadPpOcr());
        EXPECT_TRUE(automatic.ppOcrUnavailable());
        EXPECT_EQ(automatic.Recognize(picture, OcrLanguage::Chinese).keptFormatText(),
                  kChineseLines.join("\r\n"));
        EXPECT_EQ(automatic.lastEngine(), QStringLiteral("Tesseract"));

        // Asked for PP-OCR alone, the engine refuses rather than reading with another.
        OcrEngine ppocrOnly({}, OcrEngineChoice::PpOcr, models->path());
        EXPECT_THROW(ppocrOnly.Recognize(picture, OcrLanguage::Chinese), OcrEngine::Refused);
        // A refusal leaves lastEngine empty because no engine read the picture.
        EXPECT_TRUE(ppocrOnly.lastEngine().isEmpty());
    }
}
