#pragma once

#include "capture/TfraModuleBase.h"
#include "core/ExportTypes.h"

#include <QStringList>
#include <functional>

class QTabWidget;
class QToolBar;
class RichEditCommands;
class TfraRTFDoc;

// The document workspace ("输出打印"): one paged document at a time, built from exported questions,
// with the print, page setup and save commands and the stock editing commands.
class TfraModuleExportLocal : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleExportLocal(QWidget* parent = nullptr);

    // Fills the module with the page control and hides its tabs.
    void InitModulelayout();

    // Raised when the last document has been closed.
    std::function<void()> OnDocCleared;

    QTabWidget* pcExport; // the open document as its only page
    QTabWidget* pcDocs;   // the same page control, under the name the main window still uses
    QToolBar* barEdit;    // the stock editing commands
    RichEditCommands* commands;

    QAction* actPrint;     // "打印"
    QAction* actPageSetup; // "页面设置"
    QAction* actMySave;    // "存成文档": RTF
    QAction* actmySaveAs;  // "另存为 Word文档（DocX)"
    QAction* actPrintPreview;

    int docCount() const;
    // The document of the active page, or null.
    TfraRTFDoc* CurrentDoc() const;
    // Replaces the current document (unsaved changes are dropped without a question) by a new,
    // empty one and returns it.
    TfraRTFDoc* CreateRTFDoc();
    // Fills the current document (the one CreateRTFDoc made) with the questions.
    void LoadTiMu(const QStringList& items, quint16 options);
    // Frees the first document without asking (the main window, when the page is left).
    void FreeFirstDoc();
    // "是否要关闭当前文档？": true when the user agrees to close.
    bool pcExportCanClose();
    // Asks, then closes the current document; false when the user said No or none is open.
    bool CloseCurrentDoc();

private:
    void removeDoc(int index);
    void pcExportChange();
};
