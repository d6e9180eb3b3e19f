#pragma once

#include "capture/TfraModuleBase.h"

// The statistics module: charts of the listed questions (over dmMain->qryStat).
class TfraModuleStat : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleStat(QWidget* parent = nullptr);

    void InitModuleLayout();
    void Stat();
};
