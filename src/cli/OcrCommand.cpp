/*
 * Runs the ocr command: it reads an image path and options, loads the picture, prepares a
 * recognition engine and prints the recognised text to out, with failures and the engine used on
 * err. Options are read left to right, and a bad language or engine name, or any argument that
 * fits nowhere, ends the run at once with exit code 2. PP-OCR is loaded first; when it fails the
 * run stops if PP-OCR was demanded, or if Tesseract lacks the chosen language's data. Exit code 1
 * marks a failure after the arguments were accepted, 0 success.
 */
#include "cli/CliCommand.h"
#include "platform/imaging/ImageProcessing.h"
#include "recognition/OcrEngine.h"
#include "recognition/OcrPicture.h"
#include "recognition/PpOcrEngine.h"

#include <QImageReader>

namespace {
// The picture is taken as the recognition page takes a captured one: at a new view's resolution,
// enlarged to 900 DPI, then handed to the engine.
int ocr(const QStringList& args, QTextStream& out, QTextStream& err) {
    QString image;
    OcrLanguage language = OcrLanguage::Chinese;
    bool keepFormat = false;
    OcrEngineChoice choice = OcrEngineChoice::Automatic;
    // A value option consumes the next argument. "--lang" given last has no value, so the i + 1
    // check fails and, since it starts with "--", it falls through to the usage error.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--keep-format")) {
            keepFormat = true;
        } else if (a == QStringLiteral("--lang") && i + 1 < args.size()) {
            const QString code = args[++i];
            if (code == OcrEngine::LanguageCode(OcrLanguage::English)) {
                language = OcrLanguage::English;
            } else if (code == OcrEngine::LanguageCode(OcrLanguage::Chinese)) {
                language = OcrLanguage::Chinese;
            } else {
                err << "quirectl ocr: unknown language " << code << " (chi_sim or eng)\n";
                return 2;
            }
        } else if (a == QStringLiteral("--engine") && i + 1 < args.size()) {
            const QString name = args[++i];
            if (name == QStringLiteral("ppocr")) {
                choice = OcrEngineChoice::PpOcr;
            } else if (name == QStringLiteral("tesseract")) {
                choice = OcrEngineChoice::Tesseract;
            } else {
                err << "quirectl ocr: unknown engine " << name << " (ppocr or tesseract)\n";
                return 2;
            }
        } else if (!a.startsWith(QStringLiteral("--")) && image.isEmpty()) {
            image = a;
        } else {
            err << "usage: quirectl ocr IMAGE [--engine ppocr|tesseract] [--lang chi_sim|eng] "
                   "[--keep-format]\n";
            return 2;
        }
    }
    // No bare argument at all, such as only "--keep-format", leaves no picture to read.
    if (image.isEmpty()) {
        err << "usage: quirectl ocr IMAGE [--engine ppocr|tesseract] [--lang chi_sim|eng] [--keep-format]\n";
        return 2;
    }
    QImageReader reader(image);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        err << "quirectl ocr: cannot read " << image << " (" << reader.errorString() << ")\n";
        return 1;
    }
    OcrEngine engine({}, choice);
    // PP-OCR reads when its models load; Tesseract, the fallback, needs its language data.
    const bool ppocr = engine.loadPpOcr();
    // Without models a PP-OCR-only run cannot go on; Automatic and Tesseract fall through to the
    // check below.
    if (!ppocr && choice == OcrEngineChoice::PpOcr) {
        err << "quirectl ocr: the PP-OCR models cannot be loaded from " << PpOcrEngine::ModelFolder() << "\n";
        return 1;
    }
    // Reached without PP-OCR, so Tesseract must read, and it needs the trained data of the chosen
    // language.
    if (!ppocr && !engine.HasLanguage(language)) {
        err << "quirectl ocr: 请下载安装文字识别补丁！ (no " << OcrEngine::LanguageCode(language)
            << ".traineddata in " << engine.dataPath() << ")\n";
        return 1;
    }
    try {
        const QImage enlarged = OcrPicture::Enlarge(picture, ImageProcessing::DefaultDpi);
        // Only the recognised text goes to out, so the output can be piped; the engine actually
        // used goes to err.
        out << engine.RecognizeText(enlarged, language, keepFormat) << '\n';
        err << "quirectl ocr: read by " << engine.lastEngine() << "\n";
    } catch (const OcrEngine::Refused&) {
        err << "quirectl ocr: 识别发生错误，请调整识别区域大小!\n";
        return 1;
    }
    return 0;
}

// Hands the command's name, usage line, description and function to CliCommand::Registration when
// the program starts.
const CliCommand::Registration
    registration({QStringLiteral("ocr"),
                  QStringLiteral("IMAGE [--engine ppocr|tesseract] [--lang chi_sim|eng] [--keep-format]"),
                  QStringLiteral("recognise the text of a picture as the recognition page does (PP-OCRv4, "
                                 "Tesseract when its models are missing)"),
                  ocr});
} // namespace
