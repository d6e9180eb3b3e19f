#include "capture/TfraModuleInput.h"

#include "data/DataAccess.h"
#include "data/ErrorDisplay.h"
#include "data/Query.h"

#include <QAction>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TfraModuleInput::TfraModuleInput(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleInput"));
    actCaptureTiMu = addModuleAction(QStringLiteral("截取题目（F2）"), 0);
    actCaptureCTiMu = addModuleAction(QStringLiteral("拼接到题目（Ctrl+F2）"), 1);
    actCaptureDaAn = addModuleAction(QStringLiteral("截取答案（F3）"), 2);
    actCaptureCDaAn = addModuleAction(QStringLiteral("拼接到答案（Ctrl+F3）"), 3);
    actCaptureAnnex = addModuleAction(QStringLiteral("截取附加内容（F5）"), 4);
    actCaptureCAnnex = addModuleAction(QStringLiteral("拼接到附加内容（Ctrl+F5）"), 5);
    for (QAction* a : {actCaptureTiMu, actCaptureCTiMu, actCaptureDaAn, actCaptureCDaAn, actCaptureAnnex,
                       actCaptureCAnnex})
        barModuleBase->addAction(a);
    // The keyboard shortcuts of the main window reach the module through these names.
    for (const char* name : {"actTool_PiaoBaiCur", "actTool_PiaoBaiAll", "actTool_DangBan", "actTool_XiangPi",
                             "actTool_Crop", "actTool_ObjLine", "actTool_ObjText", "actTool_Undo",
                             "actTool_Redo", "actOpenFile", "actSaveAll", "actSaveAsItem", "actClearAll",
                             "actTool_ObjCopy", "actTool_ObjPaste", "actOCR", "actTool_SelRegion"})
        addModuleAction(QString())->setObjectName(QString::fromLatin1(name));
    pcCuoTi = new QTabWidget(contentArea());
    pcCuoTi->setObjectName(QStringLiteral("pcCuoTi"));
    contentLayout()->addWidget(pcCuoTi);
}

void TfraModuleInput::InitModuleLayout() {}

int TfraModuleInput::pageCount() const {
    return pcCuoTi->count();
}

bool TfraModuleInput::hasCurrentPage() const {
    return pcCuoTi->currentIndex() >= 0;
}

bool TfraModuleInput::FindTiMu(const QString& tiMuID) {
    for (int i = 0; i < pcCuoTi->count(); ++i) {
        if (pcCuoTi->widget(i)->objectName() == tiMuID) {
            pcCuoTi->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

void TfraModuleInput::CreateCuoTi(const QString& tiMuID) {
    auto q = OpenQuery(QStringLiteral("select TiMuID from TiMu where TiMuID = ?"), {tiMuID});
    if (q->isEmpty())
        throw AppError(QStringLiteral("题目不存在：%1").arg(tiMuID));
    auto* page = new QLabel(tiMuID, pcCuoTi);
    page->setObjectName(tiMuID);
    pcCuoTi->setCurrentIndex(pcCuoTi->addTab(page, QString::number(pcCuoTi->count() + 1)));
}

void TfraModuleInput::CaptureBMP(const QImage& bitmap, int tag) {
    Q_UNUSED(bitmap);
    Q_UNUSED(tag);
}

void TfraModuleInput::applyToolSettings(int eraserWidth, int lineWidth, int fontSize, bool penColor) {
    Q_UNUSED(eraserWidth);
    Q_UNUSED(lineWidth);
    Q_UNUSED(fontSize);
    Q_UNUSED(penColor);
}
