#include "library/TfraModuleStat.h"

TfraModuleStat::TfraModuleStat(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleStat"));
}

void TfraModuleStat::InitModuleLayout() {}

void TfraModuleStat::Stat() {}
