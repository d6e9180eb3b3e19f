#include "recognition/OcrEngine.h"

#include "core/AppError.h"
#include "recognition/TemporaryBitmap.h"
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
} // namespace

QString OcrPage::keptFormatText() const {
    QString result;
    int previous = 0;
    for (const OcrWord& word : words) {
        if (word.line != previous) {
            previous = word.line;
            result += QStringLiteral("\r\n");
        }
        result += word.text;
    }
    return result;
}

OcrEngine::OcrEngine(QString dataPath) : m_dataPath(std::move(dataPath)) {}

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

bool OcrEngine::HasLanguage(OcrLanguage language) const {
    return QFileInfo(QDir(dataPath()).filePath(LanguageCode(language) + QStringLiteral(".traineddata")))
        .isFile();
}

bool OcrEngine::SystemDataPresent() {
    const OcrEngine probe;
    return probe.HasLanguage(OcrLanguage::Chinese) && probe.HasLanguage(OcrLanguage::English);
}

tesseract::TessBaseAPI& OcrEngine::api(OcrLanguage language) {
    if (auto it = m_apis.find(language); it != m_apis.end())
        return *it->second;
    if (!HasLanguage(language))
        throw Refused("no language data for " + LanguageCode(language).toStdString());
    const TesseractLibrary& tess = TesseractLibrary::get();
    keepEngineOnOneThread(tess);
    Engine api(tess.TessBaseAPICreate(), EngineDeleter{&tess});
    const QByteArray path = QDir(dataPath()).absolutePath().toLocal8Bit();
    const QByteArray code = LanguageCode(language).toLatin1();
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
    tesseract::TessBaseAPI& engine = api(language);
    const TesseractLibrary& tess = TesseractLibrary::get();
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const int dpi = int(std::lround(grey.dotsPerMeterY() * 0.0254));
    // The page layout analysis finds nothing on a tightly cut line or two; such a selection is then
    // read as one block of text.
    OcrPage page;
    for (const auto mode : {tesseract::PSM_AUTO, tesseract::PSM_SINGLE_BLOCK}) {
        tess.TessBaseAPISetPageSegMode(&engine, mode);
        tess.TessBaseAPISetImage(&engine, grey.constBits(), grey.width(), grey.height(), 1,
                                 int(grey.bytesPerLine()));
        if (dpi >= 70)
            tess.TessBaseAPISetSourceResolution(&engine, dpi);
        page = readPage(tess, engine);
        if (!page.words.isEmpty())
            return page;
    }
    throw Refused("no text was recognised");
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

QString OcrEngine::RecognizeText(const QImage& picture, const QString& bitmapFile, OcrLanguage language,
                                 bool keepFormat) {
    const TemporaryBitmap bitmap(bitmapFile, picture);
    return ResultText(RecognizeFile(bitmap.fileName(), language), language, keepFormat);
}

QString OcrEngine::ResultText(const OcrPage& page, OcrLanguage language, bool keepFormat) {
    if (keepFormat && language == OcrLanguage::Chinese)
        return page.keptFormatText();
    QString text = page.text;
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}
