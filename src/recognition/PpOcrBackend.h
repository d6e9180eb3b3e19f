#pragma once

#include "recognition/OcrEngine.h"

#include <QImage>
#include <QString>

// What the PP-OCR module gives the engine: the loaded models, reading a picture. The module
// (libquire_ppocr.so) is opened on the first recognition; its entry point quire_ppocr_create makes
// one from a model folder and throws OcrEngine::Refused when the models cannot be loaded.
class PpOcrBackend {
public:
    virtual ~PpOcrBackend() = default;
    // The lines of the picture in reading order, "\r\n" between them, and the recognised pieces
    // with their line numbers. Throws OcrEngine::Refused when nothing is found.
    virtual OcrPage Recognize(const QImage& picture) = 0;
};

using PpOcrCreate = PpOcrBackend* (*)(const QString& modelFolder);
