#pragma once

#include "capture/TfraModuleBase.h"

#include <QStringList>

class QTabWidget;

// The document workspace: at most one paged document at a time.
class TfraModuleExportLocal : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleExportLocal(QWidget* parent = nullptr);

    void InitModulelayout();
    std::function<void()> OnDocCleared;

    QTabWidget* pcDocs; // the document pages
    int docCount() const;
    void CreateRTFDoc();
    // Fills the newest document with the questions, in order, with the export options' blocks.
    void LoadTiMu(const QStringList& items, quint16 options);
    void FreeFirstDoc();
};
