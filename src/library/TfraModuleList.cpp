#include "library/TfraModuleList.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

TfraModuleList::TfraModuleList(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleList"));
    for (const char* name :
         {"actList_Prior", "actList_Next", "actList_Save", "actList_Select", "actList_Export"})
        addModuleAction(QString())->setObjectName(QString::fromLatin1(name));
    btnFind = new QPushButton(QStringLiteral("查找"), contentArea());
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnClear = new QPushButton(QStringLiteral("清除"), contentArea());
    btnClear->setObjectName(QStringLiteral("btnClear"));
    contentLayout()->addWidget(btnFind);
    contentLayout()->addWidget(btnClear);
    contentLayout()->addStretch();
}

void TfraModuleList::InitModuleLayout() {}

void TfraModuleList::ReloadFenLei() {}

void TfraModuleList::RefreshPreview() {}

void TfraModuleList::DetachNavigation() {}
