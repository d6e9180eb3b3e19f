#include "ocr/TfraModuleOCR.h"

#include <QAction>

TfraModuleOCR::TfraModuleOCR(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleOCR"));
    addModuleAction(QStringLiteral("识别"))->setObjectName(QStringLiteral("actOCR"));
}

void TfraModuleOCR::InitModuleLayout() {}

void TfraModuleOCR::LoadCurTiMu() {}

void TfraModuleOCR::ClearAll() {}
