#pragma once

#include "capture/TfraModuleBase.h"

// The text recognition module.
class TfraModuleOCR : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleOCR(QWidget* parent = nullptr);

    void InitModuleLayout();
    // Page opened: the current question's picture in, the text cleared.
    void LoadCurTiMu();
    // Page closed: picture and text cleared.
    void ClearAll();
};
