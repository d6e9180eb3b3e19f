// The Tesseract adapter on pictures drawn here: exact text, line grouping, missing data, refusal.
#include "recognition/OcrEngine.h"
#include "TextPicture.h"
#include "recognition/OcrPicture.h"
#include "ui/ErrorDisplay.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Captured pictures come at a view's default 300 DPI and are enlarged before recognition.
QImage asRecognised(const QImage& screenPicture) {
    return OcrPicture::Enlarge(screenPicture, 300);
}

QStringList linesOf(const QString& text) {
    return QString(text).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
}

// The Tesseract path alone (PP-OCR has its own tests in RecognitionQualityTest).
OcrEngine& sharedEngine() {
    static OcrEngine engine({}, OcrEngineChoice::Tesseract);
    return engine;
}
} // namespace

TEST(OcrEngine, ChineseLinesKeepTheirFormatWithoutBlanks) {
    for (int pixelSize : {16, 22}) {
        SCOPED_TRACE(pixelSize);
        const OcrPage page = sharedEngine().Recognize(asRecognised(TextPicture(kChineseLines, pixelSize)),
                                                      OcrLanguage::Chinese);
        EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::Chinese, true),
                  kChineseLines.join(QStringLiteral("\r\n")));
        // The page text has the same characters, without the engine's blanks between Han characters.
        const QString pageText = OcrEngine::ResultText(page, OcrLanguage::Chinese, false);
        EXPECT_FALSE(pageText.contains(u' ')) << pageText.toStdString();
        EXPECT_EQ(linesOf(pageText), kChineseLines);
    }
}

TEST(OcrEngine, EnglishGivesThePageText) {
    const QImage picture = asRecognised(TextPicture(kEnglishLines));
    const OcrPage page = sharedEngine().Recognize(picture, OcrLanguage::English);
    // The page text as the engine lays it out (here the lines are far apart: a blank line between).
    EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::English, true), page.text.trimmed());
    EXPECT_EQ(linesOf(OcrEngine::ResultText(page, OcrLanguage::English, false)), kEnglishLines);
    ASSERT_FALSE(page.words.isEmpty());
    EXPECT_EQ(page.words.first().text, QStringLiteral("The"));
    EXPECT_EQ(page.words.first().line, 0);
    EXPECT_EQ(page.words.last().text, QStringLiteral("dog"));
    EXPECT_EQ(page.words.last().line, 1);
}

TEST(OcrEngine, KeptFormatKeepsLinesAndGaps) {
    const struct {
        QString text, kept;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("甲乙\n\n丙\n"), QStringLiteral("甲乙\r\n丙")},              // blank lines go
        {QStringLiteral("甲 乙\r\n丙丁"), QStringLiteral("甲乙\r\n丙丁")},           // noise between Han
        {QStringLiteral("A．3   B．2    C．1"), QStringLiteral("A．3　B．2　C．1")}, // option gaps
        {QStringLiteral("  x + y = 3  "), QStringLiteral("x + y = 3")},              // nothing else dropped
        {QStringLiteral("the cat"), QStringLiteral("the cat")},
    };
    for (const auto& c : cases) {
        OcrPage page;
        page.text = c.text;
        EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::Chinese, true), c.kept) << qPrintable(c.text);
    }
    // Without the option, and for English, the page text stays as the engine gave it.
    OcrPage page;
    page.text = QStringLiteral("A．3   B．2\n\n");
    EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::Chinese, false), QStringLiteral("A．3   B．2"));
    EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::English, true), QStringLiteral("A．3   B．2"));
}

TEST(OcrEngine, StaysStartedForTheNextRecognition) {
    OcrEngine engine({}, OcrEngineChoice::Tesseract);
    EXPECT_FALSE(engine.isStarted(OcrLanguage::English));
    const QImage picture = asRecognised(TextPicture(kEnglishLines));
    engine.Recognize(picture, OcrLanguage::English);
    EXPECT_TRUE(engine.isStarted(OcrLanguage::English));
    EXPECT_FALSE(engine.isStarted(OcrLanguage::Chinese));
    // The kept engine gives the same text a second time (no state left from the first picture).
    const OcrPage again = engine.Recognize(picture, OcrLanguage::English);
    EXPECT_EQ(linesOf(OcrEngine::ResultText(again, OcrLanguage::English, false)), kEnglishLines);
}

TEST(OcrEngine, MissingLanguageDataIsReportedAndRefused) {
    QTemporaryDir empty;
    OcrEngine engine(empty.path(), OcrEngineChoice::Tesseract);
    EXPECT_FALSE(engine.HasLanguage(OcrLanguage::Chinese));
    EXPECT_FALSE(engine.HasLanguage(OcrLanguage::English));
    EXPECT_THROW(engine.Recognize(TextPicture(kEnglishLines), OcrLanguage::English), OcrEngine::Refused);

    EXPECT_TRUE(OcrEngine::SystemDataPresent());
    qputenv("TESSDATA_PREFIX", empty.path().toLocal8Bit());
    EXPECT_FALSE(OcrEngine::SystemDataPresent());
    qunsetenv("TESSDATA_PREFIX");
}

TEST(OcrEngine, RefusesPicturesWithoutText) {
    QImage blank(600, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_THROW(sharedEngine().Recognize(blank, OcrLanguage::Chinese), OcrEngine::Refused);
    EXPECT_THROW(sharedEngine().Recognize(QImage(), OcrLanguage::Chinese), OcrEngine::Refused);
    QImage speck(2, 2, QImage::Format_RGB32);
    speck.fill(Qt::black);
    EXPECT_THROW(sharedEngine().Recognize(speck, OcrLanguage::English), OcrEngine::Refused);
}

TEST(OcrEngine, RecognisesABitmapFileAndRejectsAnUnreadableOne) {
    QTemporaryDir dir;
    const QString bitmap = dir.filePath("tmpOCRimgTiMu.bmp");
    ASSERT_TRUE(asRecognised(TextPicture(kEnglishLines)).save(bitmap, "BMP"));
    const OcrPage page = sharedEngine().RecognizeFile(bitmap, OcrLanguage::English);
    EXPECT_EQ(linesOf(OcrEngine::ResultText(page, OcrLanguage::English, false)), kEnglishLines);
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("BM not really");
    junk.close();
    EXPECT_THROW(sharedEngine().RecognizeFile(junk.fileName(), OcrLanguage::English), AppError);
}

TEST(OcrEngine, RecognizeTextReadsSeeThroughPartsAsPaper) {
    // Black text on a see-through picture: read as black on white, not black on black.
    const QImage text = asRecognised(TextPicture(kEnglishLines));
    QImage seeThrough(text.size(), QImage::Format_ARGB32);
    for (int y = 0; y < text.height(); ++y)
        for (int x = 0; x < text.width(); ++x) {
            const int ink = 255 - qGray(text.pixel(x, y));
            seeThrough.setPixel(x, y, qRgba(0, 0, 0, ink));
        }
    EXPECT_EQ(linesOf(sharedEngine().RecognizeText(seeThrough, OcrLanguage::English, false)), kEnglishLines);
    EXPECT_THROW(sharedEngine().RecognizeText(QImage(), OcrLanguage::English, false), OcrEngine::Refused);
}

TEST(OcrPicture, EnlargesThreeTimesAndFitsWidePictures) {
    QImage bitmap(101, 50, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    const QImage big = OcrPicture::Enlarge(bitmap, 300);
    EXPECT_EQ(big.size(), QSize(303, 150));
    EXPECT_NEAR(big.dotsPerMeterY() * 0.0254, 900, 1);
    EXPECT_EQ(OcrPicture::Enlarge(bitmap, 600).size(), QSize(152, 75));

    struct Case {
        int width, screen, zoom;
    } cases[] = {{680, 800, 0}, {681, 800, 99}, {2100, 800, 32}, {3000, 1920, 60}, {100, 100, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(OcrPicture::FitZoom(c.width, c.screen), c.zoom) << c.width << " on " << c.screen;
}

// Layout analysis alone finds an empty page on a tightly cut line.
TEST(OcrEngine, ReadsOneLineCutFromThePicture) {
    const QImage picture = asRecognised(TextPicture(kChineseLines));
    const QRect line = TextLineRect(kChineseLines, 1);
    const QImage cut = picture.copy(QRect(line.topLeft() * 3, line.size() * 3));
    const OcrPage page = sharedEngine().Recognize(cut, OcrLanguage::Chinese);
    EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::Chinese, true), kChineseLines[1]);
}

// Which recognitions go to PP-OCR first, and so wait for its models to load: English goes to
// Tesseract's English data unless PP-OCR was chosen or that data is missing.
TEST(OcrEngine, OnlyRecognitionsThatPpOcrReadsWaitForIt) {
    QTemporaryDir noData;
    const struct Case {
        const char* name;
        QString dataPath;
        OcrEngineChoice choice;
        OcrLanguage language;
        bool ppOcr;
    } cases[] = {
        {"Chinese", {}, OcrEngineChoice::Automatic, OcrLanguage::Chinese, true},
        {"English", {}, OcrEngineChoice::Automatic, OcrLanguage::English, false},
        {"English, PP-OCR chosen", {}, OcrEngineChoice::PpOcr, OcrLanguage::English, true},
        {"Chinese, Tesseract chosen", {}, OcrEngineChoice::Tesseract, OcrLanguage::Chinese, false},
        {"English without its data", noData.path(), OcrEngineChoice::Automatic, OcrLanguage::English, true},
    };
    for (const Case& c : cases) {
        const OcrEngine engine(c.dataPath, c.choice);
        EXPECT_EQ(engine.readsWithPpOcr(c.language), c.ppOcr) << c.name;
    }
}
