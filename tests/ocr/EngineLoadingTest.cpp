// The engine's library costs every start some fifty libraries: it must come only with the first
// recognition. A program of its own, so that no earlier test has loaded it.
#include "TextPicture.h"
#include "recognition/OcrEngine.h"
#include "recognition/OcrPicture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
bool engineLibraryLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libtesseract");
}
} // namespace

TEST(OcrEngineLoading, TheEngineLibraryComesWithTheFirstRecognition) {
    OcrEngine engine({}, OcrEngineChoice::Tesseract);
    ASSERT_TRUE(engine.HasLanguage(OcrLanguage::English));
    EXPECT_FALSE(engineLibraryLoaded()) << "loaded before any recognition";
    const OcrPage page =
        engine.Recognize(OcrPicture::Enlarge(TextPicture(kEnglishLines), 300), OcrLanguage::English);
    EXPECT_TRUE(engineLibraryLoaded());
    EXPECT_EQ(OcrEngine::ResultText(page, OcrLanguage::English, false).split(u'\n', Qt::SkipEmptyParts),
              kEnglishLines);
}
