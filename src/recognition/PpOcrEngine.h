#pragma once

#include "recognition/OcrEngine.h"

class PpOcrBackend;

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

// PaddleOCR's PP-OCRv4: the rewritten models of the build's ppocr/ folder (det.onnx, rec_WIDTH.onnx
// per fixed width, ppocr_keys_v1.txt), read by the module libquire_ppocr.so (OpenCV's DNN), which
// is opened on the first load: QUIRE_PPOCR_MODULE when set, else beside the program, else the
// installed lib/quiredesk. Not thread-safe: one caller at a time; loading is slow, so the first
// Recognize (or load()) belongs off the UI thread.
class PpOcrEngine {
public:
    // modelFolder: empty for ModelFolder().
    explicit PpOcrEngine(QString modelFolder = {});
    ~PpOcrEngine();
    PpOcrEngine(const PpOcrEngine&) = delete;
    PpOcrEngine& operator=(const PpOcrEngine&) = delete;

    // QUIRE_PPOCR_MODELS when set, else ppocr/ beside the program, else the installed
    // share/quiredesk/ppocr.
    static QString ModelFolder();
    QString modelFolder() const { return m_folder; }
    // The detector, the character list and at least one recogniser width are there.
    bool modelsPresent() const;
    // Opens the module and reads the models; throws OcrEngine::Refused when either is missing or
    // OpenCV rejects the models.
    // A second call does nothing.
    void load();
    bool isLoaded() const { return m_loaded; }

    // The lines of the picture in reading order, "\r\n" between them; words are the recognised
    // pieces with their line numbers. Throws OcrEngine::Refused when nothing is found.
    OcrPage Recognize(const QImage& picture);

    static constexpr char DetectorFile[] = "det.onnx";
    static constexpr char KeysFile[] = "ppocr_keys_v1.txt";

private:
    QString m_folder;
    bool m_loaded = false;
    std::unique_ptr<PpOcrBackend> m_models;
};
