#include "export/TfraModuleExportLocal.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TfraModuleExportLocal::TfraModuleExportLocal(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleExportLocal"));
    for (const char* name : {"rvActSave1", "actPrint1", "actPageSetup1"})
        addModuleAction(QString())->setObjectName(QString::fromLatin1(name));
    pcDocs = new QTabWidget(contentArea());
    pcDocs->setObjectName(QStringLiteral("pcDocs"));
    contentLayout()->addWidget(pcDocs);
}

void TfraModuleExportLocal::InitModulelayout() {}

int TfraModuleExportLocal::docCount() const {
    return pcDocs->count();
}

void TfraModuleExportLocal::CreateRTFDoc() {
    auto* doc = new QLabel(pcDocs);
    pcDocs->setCurrentIndex(pcDocs->addTab(doc, QStringLiteral("文档")));
}

void TfraModuleExportLocal::LoadTiMu(const QStringList& items, quint16 options) {
    Q_UNUSED(options);
    if (auto* doc = qobject_cast<QLabel*>(pcDocs->currentWidget()))
        doc->setText(items.join(u'\n'));
}

void TfraModuleExportLocal::FreeFirstDoc() {
    if (pcDocs->count() > 0)
        delete pcDocs->widget(0); // the page removes itself from the tabs
}
