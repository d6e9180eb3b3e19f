#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <map>
#include <memory>
#include <stdexcept>

namespace tesseract {
class TessBaseAPI;
}
class TesseractLibrary;
class PpOcrEngine;

// Which engine reads: PP-OCR with Tesseract as the fallback when its models are missing or cannot be
// loaded, or only one of them.
enum class OcrEngineChoice { Automatic, PpOcr, Tesseract };

// The two recognition languages, numbered as the "英文" check box: 0 Chinese, 1 English.
enum class OcrLanguage { Chinese = 0, English = 1 };

// One recognised word and the text line it belongs to (lines numbered from 0 in reading order).
struct OcrWord {
    QString text;
    int line = 0;
};

// What one recognition gives: the engine's page text and its words in reading order.
struct OcrPage {
    QString text;
    QList<OcrWord> words;

    // The page text as "保存段落格式" keeps it (OcrText::KeptFormat).
    QString keptFormatText() const;
};

// The recognition engines behind a small interface that needs no display: PP-OCR (PpOcrEngine)
// for Chinese, Tesseract for English (PP-OCR loses the blanks between English words) and for
// Chinese when PP-OCR's models are missing or cannot be loaded. Each
// engine is started on first use and kept, so only the first recognition pays for loading.
class OcrEngine {
public:
    // The engine refused the picture (nothing recognisable, too small, or an engine failure).
    class Refused : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // dataPath: the folder of the *.traineddata files; empty for the system's (TESSDATA_PREFIX when
    // it names an existing folder, else the installed data).
    // modelFolder: PP-OCR's models; empty for PpOcrEngine::ModelFolder().
    explicit OcrEngine(QString dataPath = {}, OcrEngineChoice choice = OcrEngineChoice::Automatic,
                       QString modelFolder = {});
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    static QString LanguageCode(OcrLanguage language); // "chi_sim" / "eng"
    // The folder the engine reads its language data from.
    QString dataPath() const;
    static QString SystemDataPath();
    // Whether the language's data file is there (the engine needs nothing else).
    bool HasLanguage(OcrLanguage language) const;
    // Both languages present: what the program calls "the recognition component is installed".
    static bool SystemDataPresent();

    // Recognises a picture. Throws Refused when the engine cannot start or refuses it.
    OcrPage Recognize(const QImage& picture, OcrLanguage language);
    // Loads a bitmap file and recognises it. A file that cannot be read is tried once more; a second
    // failure throws AppError. The engine's refusal throws Refused.
    OcrPage RecognizeFile(const QString& file, OcrLanguage language);
    // One recognition as the program runs it: the picture (at OcrPicture::RecognitionDpi) handed to
    // the engine in memory, painted on white paper, and turned into the text to add. Each engine
    // scales it to the size it reads best, so no picture is too large to be written and read back.
    QString RecognizeText(const QImage& picture, OcrLanguage language, bool keepFormat);
    // The text a recognition adds to the text box: with keepFormat and Chinese, the words joined per
    // line; otherwise the page text without its trailing line ends.
    static QString ResultText(const OcrPage& page, OcrLanguage language, bool keepFormat);

    // Whether Tesseract for that language has been started (and is kept).
    bool isStarted(OcrLanguage language) const { return m_apis.count(language) > 0; }
    // Loads PP-OCR now (it is slow: callers with a window do it off the UI thread); false when its
    // models are missing or cannot be loaded, or the choice is Tesseract only.
    bool loadPpOcr();
    // Whether PP-OCR's models were found missing or could not be loaded.
    bool ppOcrUnavailable() const { return m_ppocrFailed; }
    // Whether loadPpOcr has nothing left to do (loaded, failed, or Tesseract chosen).
    bool ppOcrSettled() const;
    // Whether recognising that language goes to PP-OCR first (English goes to Tesseract unless
    // PP-OCR was chosen): only then does it wait for PP-OCR to load.
    bool readsWithPpOcr(OcrLanguage language) const;
    // The engine that read the last recognised text ("PP-OCRv4" or "Tesseract"), empty before.
    QString lastEngine() const { return m_lastEngine; }
    // Tesseract's language data for Chinese: the Han script model when installed, else chi_sim.
    QString tesseractCode(OcrLanguage language) const;

private:
    // An engine made by the library and given back to it.
    struct EngineDeleter {
        const TesseractLibrary* library;
        void operator()(tesseract::TessBaseAPI* engine) const;
    };
    using Engine = std::unique_ptr<tesseract::TessBaseAPI, EngineDeleter>;

    tesseract::TessBaseAPI& api(OcrLanguage language);
    OcrPage recognizeTesseract(const QImage& picture, OcrLanguage language);
    static OcrPage readPage(const TesseractLibrary& tess, tesseract::TessBaseAPI& engine);

    QString m_dataPath;
    OcrEngineChoice m_choice;
    std::unique_ptr<PpOcrEngine> m_ppocr;
    bool m_ppocrFailed = false;
    QString m_lastEngine;
    std::map<OcrLanguage, Engine> m_apis;
};
