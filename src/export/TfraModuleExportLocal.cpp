/*
 * Builds the document workspace module: print, page setup and save actions, the stock editing
 * commands, and a tab control whose single page CreateRTFDoc replaces each time. Every document
 * action looks up the current page through CurrentDoc when it fires, so it does nothing while no
 * document is open. Closing goes through removeDoc, which deletes the page and raises OnDocCleared
 * once no page is left; CreateRTFDoc swaps the page without raising it. InitModulelayout hides the
 * tab bar after construction.
 */
#include "export/TfraModuleExportLocal.h"

#include "export/RichEditCommands.h"
#include "export/TfraRTFDoc.h"
#include "platform/richedit/PageLayoutEdit.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"

#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TfraModuleExportLocal::TfraModuleExportLocal(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleExportLocal"));
    // onDoc turns a call on a document into a slot without arguments; the slot looks up the
    // current document when triggered and skips the call when there is none.
    const auto onDoc = [this](auto call) {
        return [this, call] {
            if (TfraRTFDoc* doc = CurrentDoc())
                call(doc);
        };
    };
    actPrint = addModuleAction(QStringLiteral("打印"));
    actPrint->setObjectName(QStringLiteral("actPrint1"));
    connect(actPrint, &QAction::triggered, this,
            onDoc([](TfraRTFDoc* d) { d->sRichEdtExport->printWithDialog(); }));
    actPageSetup = addModuleAction(QStringLiteral("页面设置"));
    actPageSetup->setObjectName(QStringLiteral("actPageSetup1"));
    connect(actPageSetup, &QAction::triggered, this,
            onDoc([](TfraRTFDoc* d) { d->sRichEdtExport->pageSetupDialog(); }));
    actMySave = addModuleAction(QStringLiteral("存成文档"));
    actMySave->setObjectName(QStringLiteral("actMySave"));
    connect(actMySave, &QAction::triggered, this, onDoc([](TfraRTFDoc* d) { d->SaveRTF(); }));
    actmySaveAs = addModuleAction(QStringLiteral("另存为 Word文档（DocX)"));
    actmySaveAs->setObjectName(QStringLiteral("actmySaveAs"));
    connect(actmySaveAs, &QAction::triggered, this, onDoc([](TfraRTFDoc* d) { d->SaveDocX(); }));
    actPrintPreview = addModuleAction(QStringLiteral("打印预览"));
    actPrintPreview->setObjectName(QStringLiteral("actPrintPreview"));
    connect(actPrintPreview, &QAction::triggered, this,
            onDoc([](TfraRTFDoc* d) { d->sRichEdtExport->printPreview(); }));
    // The module bar carries print, page setup and RTF save; preview and DOCX save go on the
    // editing bar below, ahead of the shared commands.
    barModuleBase->addAction(actPrint);
    barModuleBase->addSeparator();
    barModuleBase->addAction(actPageSetup);
    barModuleBase->addSeparator();
    barModuleBase->addAction(actMySave);

    // The commands reach the document through these callbacks each time they run, so they act on
    // the page current at that moment; their actions also join the module's action list.
    commands = new RichEditCommands(
        this, [this] { return CurrentDoc(); }, [this] { return CreateRTFDoc(); });
    actlstModule << commands->actions();
    barEdit = new QToolBar(QStringLiteral("编辑"), contentArea());
    barEdit->setObjectName(QStringLiteral("barEdit"));
    barEdit->addAction(actPrintPreview);
    barEdit->addAction(actmySaveAs);
    barEdit->addSeparator();
    commands->addTo(barEdit);
    contentLayout()->addWidget(barEdit);

    pcExport = new QTabWidget(contentArea());
    pcExport->setObjectName(QStringLiteral("pcExport"));
    pcExport->setTabsClosable(true);
    pcDocs = pcExport;
    // Stretch factor 1 gives the tab control all the height the editing bar leaves.
    contentLayout()->addWidget(pcExport, 1);
    // CloseCurrentDoc works on the current page, so the clicked tab is made current first; the
    // close still asks and may be refused.
    connect(pcExport, &QTabWidget::tabCloseRequested, this, Guarded([this](int index) {
                pcExport->setCurrentIndex(index);
                CloseCurrentDoc();
            }));
}

void TfraModuleExportLocal::InitModulelayout() {
    // With one page at a time the tabs offer no choice, so the bar is hidden; document mode drops
    // the frame around the page.
    pcExport->tabBar()->hide();
    pcExport->setDocumentMode(true);
}

int TfraModuleExportLocal::docCount() const {
    return pcExport->count();
}

TfraRTFDoc* TfraModuleExportLocal::CurrentDoc() const {
    return qobject_cast<TfraRTFDoc*>(pcExport->currentWidget());
}

TfraRTFDoc* TfraModuleExportLocal::CreateRTFDoc() {
    // The workspace holds one document: the previous one goes, without a question. Its page is
    // replaced at once, so this is no "last document closed".
    if (pcExport->count() > 0) {
        QWidget* old = pcExport->widget(0);
        pcExport->removeTab(0);
        delete old;
    }
    auto* doc = new TfraRTFDoc(pcExport);
    const int index = pcExport->addTab(doc, QString());
    // After the removal above the count is normally 1, so the page is titled "未命名1".
    pcExport->setTabText(index, QStringLiteral("未命名%1").arg(pcExport->count()));
    pcExport->setCurrentIndex(index);
    // InitLayout runs only once the page is in the tab control and current, before the empty
    // document is returned.
    doc->InitLayout();
    return doc;
}

void TfraModuleExportLocal::LoadTiMu(const QStringList& items, quint16 options) {
    // Without a current document the questions are dropped; the option bits are turned into the
    // set first.
    if (TfraRTFDoc* doc = CurrentDoc())
        doc->LoadTiMu(items, TExportOptions::fromBits(options));
}

void TfraModuleExportLocal::removeDoc(int index) {
    // The tab is removed before its page is deleted, so the tab control never holds a deleted
    // widget; the empty-workspace check follows.
    QWidget* page = pcExport->widget(index);
    pcExport->removeTab(index);
    delete page;
    pcExportChange();
}

void TfraModuleExportLocal::pcExportChange() {
    // OnDocCleared may be unset; it fires only when no page remains.
    if (pcExport->count() == 0 && OnDocCleared)
        OnDocCleared();
}

void TfraModuleExportLocal::FreeFirstDoc() {
    if (pcExport->count() > 0)
        removeDoc(0);
}

bool TfraModuleExportLocal::pcExportCanClose() {
    return AskYesNo(QStringLiteral("是否要关闭当前文档？"));
}

bool TfraModuleExportLocal::CloseCurrentDoc() {
    // The question is asked only when a page exists; No leaves everything open.
    if (pcExport->count() == 0 || !pcExportCanClose())
        return false;
    removeDoc(pcExport->currentIndex());
    return true;
}
