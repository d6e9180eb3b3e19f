#pragma once

#include "recognition/OcrEngine.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

// PaddleOCR's PP-OCRv4 on OpenCV's DNN module: the detector (DB) finds the text lines, the
// recogniser (CTC) reads each one. It reads the rewritten models of the build's ppocr/ folder
// (det.onnx, rec_WIDTH.onnx per fixed width, ppocr_keys_v1.txt). Not thread-safe: one caller at a
// time; loading is slow, so the first Recognize (or load()) belongs off the UI thread.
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
    // Reads the models; throws OcrEngine::Refused when they are missing or OpenCV rejects them.
    // A second call does nothing.
    void load();
    bool isLoaded() const { return m_loaded; }

    // The lines of the picture in reading order, "\r\n" between them; words are the recognised
    // pieces with their line numbers. Throws OcrEngine::Refused when nothing is found.
    OcrPage Recognize(const QImage& picture);

private:
    struct Models;
    QString m_folder;
    bool m_loaded = false;
    std::unique_ptr<Models> m_models;
};
