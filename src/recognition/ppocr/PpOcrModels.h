#pragma once

#include "recognition/PpOcrBackend.h"

#include <memory>

// PaddleOCR's PP-OCRv4 on OpenCV's DNN module: the detector (DB) finds the text lines, the
// recogniser (CTC) reads each one. Built into the module libquire_ppocr.so, which the programs
// open on the first recognition, so that OpenCV is not loaded at every start.
class PpOcrModels : public PpOcrBackend {
public:
    // Reads and tries the models of the folder; throws OcrEngine::Refused when OpenCV rejects them.
    explicit PpOcrModels(const QString& modelFolder);
    ~PpOcrModels() override;

    OcrPage Recognize(const QImage& picture) override;

private:
    struct Models;
    std::unique_ptr<Models> m_models;
};
