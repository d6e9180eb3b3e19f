#include "recognition/OcrEngine.h"

#include "platform/imaging/ImageProcessing.h"

#include "core/AppError.h"
#include "recognition/OcrPicture.h"
#include "recognition/OcrText.h"
#include "recognition/PpOcrEngine.h"
#include "recognition/TesseractLibrary.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QScopeGuard>
#include <cmath>

namespace {
// Where Debian's tesseract-ocr packages put the language data (the engine's own built-in default).
const char* const kInstalledData[] = {"/usr/share/tesseract-ocr/5/tessdata",
                                      "/usr/share/tesseract-ocr/4.00/tessdata", "/usr/share/tessdata"};

// Tesseract's OpenMP teams cost far more than they give (several times slower on two cores that
// are busy anyway). OMP_THREAD_LIMIT=1 would cure it but is read only when the runtime loads, before
// main(); no active parallel level has the same effect and can be set now. The runtime comes with
// the engine, so it is looked up rather than linked. A user's own OpenMP setting is left alone.
void keepEngineOnOneThread(const TesseractLibrary& tess) {
    [[maybe_unused]] static const bool done = [&tess] {
        if (qEnvironmentVariableIsSet("OMP_THREAD_LIMIT") ||
            qEnvironmentVariableIsSet("OMP_MAX_ACTIVE_LEVELS") ||
            qEnvironmentVariableIsSet("OMP_NUM_THREADS"))
            return true;
        using SetLevels = void (*)(int);
        if (auto set = reinterpret_cast<SetLevels>(tess.symbol("omp_set_max_active_levels")))
            set(0);
        return true;
    }();
}

// A text the library made, given back to it.
QString takeText(const TesseractLibrary& tess, char* text) {
    if (!text)
        return {};
    const QString result = QString::fromUtf8(text);
    tess.TessDeleteText(text);
    return result;
}

// Pictures come at OcrPicture::RecognitionDpi (3× the screen). Tesseract reads them best at 2×;
// PP-OCR at the screen's own size (its detector and recogniser scale lines themselves).
constexpr double kTesseractScale = 600.0 / OcrPicture::RecognitionDpi;
constexpr double kPpOcrScale = 300.0 / OcrPicture::RecognitionDpi;
// Tesseract's data of the Han script (tesseract-ocr-script-hans): it knows the full-width
// punctuation and the signs of formulas that chi_sim lacks.
const QString kHanScript = QStringLiteral("script/HanS");

QImage scaled(const QImage& picture, double factor) {
    return picture.scaled(std::max(1, int(std::lround(picture.width() * factor))),
                          std::max(1, int(std::lround(picture.height() * factor))), Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}

// How many bands of rows hold ink in a black-on-white picture: 1 for a line cut alone. A row with
// only a few dark pixels (paper noise) counts as blank.
int textBands(const QImage& binary) {
    const int enough = std::max(2, binary.width() / 200);
    int bands = 0;
    int run = 0;
    for (int y = 0; y <= binary.height(); ++y) {
        const bool ink =
            y < binary.height() &&
            std::count(binary.constScanLine(y), binary.constScanLine(y) + binary.width(), 0) >= enough;
        if (ink) {
            ++run;
            continue;
        }
        if (run >= 3)
            ++bands;
        run = 0;
    }
    return bands;
}
} // namespace

QString OcrPage::keptFormatText() const {
    return OcrText::KeptFormat(text);
}

OcrEngine::OcrEngine(QString dataPath, OcrEngineChoice choice, QString modelFolder)
    : m_dataPath(std::move(dataPath)), m_choice(choice),
      m_ppocr(std::make_unique<PpOcrEngine>(std::move(modelFolder))) {}

OcrEngine::~OcrEngine() = default;

void OcrEngine::EngineDeleter::operator()(tesseract::TessBaseAPI* engine) const {
    library->TessBaseAPIDelete(engine);
}

QString OcrEngine::LanguageCode(OcrLanguage language) {
    return language == OcrLanguage::English ? QStringLiteral("eng") : QStringLiteral("chi_sim");
}

QString OcrEngine::SystemDataPath() {
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty() && QFileInfo(prefix).isDir())
        return prefix;
    for (const char* folder : kInstalledData)
        if (QFileInfo(QString::fromLatin1(folder)).isDir())
            return QString::fromLatin1(folder);
    return QString::fromLatin1(kInstalledData[0]);
}

QString OcrEngine::dataPath() const {
    return m_dataPath.isEmpty() ? SystemDataPath() : m_dataPath;
}

QString OcrEngine::tesseractCode(OcrLanguage language) const {
    if (language == OcrLanguage::Chinese &&
        QFileInfo(QDir(dataPath()).filePath(kHanScript + QStringLiteral(".traineddata"))).isFile())
        return kHanScript;
    return LanguageCode(language);
}

bool OcrEngine::HasLanguage(OcrLanguage language) const {
    return QFileInfo(QDir(dataPath()).filePath(tesseractCode(language) + QStringLiteral(".traineddata")))
        .isFile();
}

bool OcrEngine::ppOcrSettled() const {
    return m_choice == OcrEngineChoice::Tesseract || m_ppocrFailed || m_ppocr->isLoaded();
}

bool OcrEngine::readsWithPpOcr(OcrLanguage language) const {
    if (m_choice == OcrEngineChoice::Tesseract)
        return false;
    // PP-OCR's model drops most blanks between English words: English goes to Tesseract's own
    // English data unless PP-OCR was asked for.
    return language != OcrLanguage::English || m_choice == OcrEngineChoice::PpOcr ||
           !HasLanguage(OcrLanguage::English);
}

bool OcrEngine::loadPpOcr() {
    if (m_choice == OcrEngineChoice::Tesseract || m_ppocrFailed)
        return false;
    try {
        m_ppocr->load();
        return true;
    } catch (const Refused& e) {
        qWarning("PP-OCR not used, Tesseract reads instead: %s", e.what());
        m_ppocrFailed = true;
        return false;
    }
}

bool OcrEngine::SystemDataPresent() {
    const OcrEngine probe;
    return probe.HasLanguage(OcrLanguage::Chinese) && probe.HasLanguage(OcrLanguage::English);
}

tesseract::TessBaseAPI& OcrEngine::api(OcrLanguage language) {
    if (auto it = m_apis.find(language); it != m_apis.end())
        return *it->second;
    if (!HasLanguage(language))
        throw Refused("no language data for " + tesseractCode(language).toStdString());
    const TesseractLibrary& tess = TesseractLibrary::get();
    keepEngineOnOneThread(tess);
    Engine api(tess.TessBaseAPICreate(), EngineDeleter{&tess});
    const QByteArray path = QDir(dataPath()).absolutePath().toLocal8Bit();
    const QByteArray code = tesseractCode(language).toLatin1();
    if (!api ||
        tess.TessBaseAPIInit2(api.get(), path.constData(), code.constData(), tesseract::OEM_LSTM_ONLY) != 0)
        throw Refused("the recognition engine could not start for " + code.toStdString());
    tess.TessBaseAPISetVariable(api.get(), "debug_file", "/dev/null");
    // Without this chi_sim puts a blank between every two Han characters of the page text.
    if (language == OcrLanguage::Chinese)
        tess.TessBaseAPISetVariable(api.get(), "preserve_interword_spaces", "1");
    return *m_apis.emplace(language, std::move(api)).first->second;
}

OcrPage OcrEngine::Recognize(const QImage& picture, OcrLanguage language) {
    if (picture.isNull())
        throw Refused("empty picture");
    if (readsWithPpOcr(language) && loadPpOcr()) {
        OcrPage page = m_ppocr->Recognize(scaled(picture, kPpOcrScale));
        m_lastEngine = QStringLiteral("PP-OCRv4");
        return page;
    }
    if (m_choice == OcrEngineChoice::PpOcr)
        throw Refused("no usable PP-OCR models in " + m_ppocr->modelFolder().toStdString());
    OcrPage page = recognizeTesseract(picture, language);
    m_lastEngine = QStringLiteral("Tesseract");
    return page;
}

OcrPage OcrEngine::recognizeTesseract(const QImage& picture, OcrLanguage language) {
    tesseract::TessBaseAPI& engine = api(language);
    const TesseractLibrary& tess = TesseractLibrary::get();
    // At 2×, black on white by Otsu's threshold: the settings that read exam lines best.
    const QImage grey = ImageProcessing::OtsuBinary(scaled(picture, kTesseractScale));
    const QImage& binary = grey;
    // A line cut alone is read as one line; anything taller as one block (the page layout
    // analysis finds nothing on a tight cut).
    tess.TessBaseAPISetPageSegMode(&engine, textBands(binary) == 1 ? tesseract::PSM_SINGLE_LINE
                                                                   : tesseract::PSM_SINGLE_BLOCK);
    tess.TessBaseAPISetImage(&engine, grey.constBits(), grey.width(), grey.height(), 1,
                             int(grey.bytesPerLine()));
    tess.TessBaseAPISetSourceResolution(&engine, 600);
    OcrPage page = readPage(tess, engine);
    if (page.words.isEmpty())
        throw Refused("no text was recognised");
    return page;
}

OcrPage OcrEngine::readPage(const TesseractLibrary& tess, tesseract::TessBaseAPI& engine) {
    // The engine keeps the picture's pixels only for this call.
    const auto release = qScopeGuard([&] { tess.TessBaseAPIClear(&engine); });
    if (tess.TessBaseAPIRecognize(&engine, nullptr) != 0)
        throw Refused("the recognition engine refused the picture");
    OcrPage page;
    page.text = takeText(tess, tess.TessBaseAPIGetUTF8Text(&engine));
    const auto deleteIterator = [&tess](tesseract::ResultIterator* it) { tess.TessResultIteratorDelete(it); };
    const std::unique_ptr<tesseract::ResultIterator, decltype(deleteIterator)> it(
        tess.TessBaseAPIGetIterator(&engine), deleteIterator);
    if (!it)
        return page;
    int line = -1;
    bool lineStarted = false; // a new line began at a place that held no word
    do {
        const bool atLineStart = tess.TessPageIteratorIsAtBeginningOf(
            tess.TessResultIteratorGetPageIteratorConst(it.get()), tesseract::RIL_TEXTLINE);
        char* word = tess.TessResultIteratorGetUTF8Text(it.get(), tesseract::RIL_WORD);
        if (!word) { // an empty place: no word here
            lineStarted = lineStarted || atLineStart;
            continue;
        }
        if (line < 0 || atLineStart || lineStarted)
            ++line;
        lineStarted = false;
        const QString text = takeText(tess, word);
        if (!text.isEmpty())
            page.words.append({text, line});
    } while (tess.TessResultIteratorNext(it.get(), tesseract::RIL_WORD));
    return page;
}

OcrPage OcrEngine::RecognizeFile(const QString& file, OcrLanguage language) {
    QImage picture;
    for (int attempt = 0; attempt < 2 && picture.isNull(); ++attempt)
        picture = QImageReader(file).read();
    if (picture.isNull())
        throw AppError(QStringLiteral("无法读取图片文件：%1").arg(file));
    return Recognize(picture, language);
}

QString OcrEngine::RecognizeText(const QImage& picture, OcrLanguage language, bool keepFormat) {
    if (picture.isNull())
        throw Refused("empty picture");
    // See-through parts read as paper, not as black.
    return ResultText(Recognize(ImageProcessing::OnWhite(picture), language), language, keepFormat);
}

QString OcrEngine::ResultText(const OcrPage& page, OcrLanguage language, bool keepFormat) {
    if (keepFormat && language == OcrLanguage::Chinese)
        return page.keptFormatText();
    QString text = page.text;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}
