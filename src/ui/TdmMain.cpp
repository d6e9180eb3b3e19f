/*
 * Builds the program's data module. It sets the global dmMain, fixes the program folder, loads the
 * configuration and sets up the shared queries, then applies the skin, fills the constant lists
 * and opens the notebook. The destructor closes the queries before their connections, writes the
 * configuration unless told not to, and clears the globals only when this instance owns them.
 */
#include "ui/TdmMain.h"

#include "core/AppPath.h"
#include "core/ChineseFaces.h"
#include "core/CommaText.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DbError.h"
#include "core/TIniOptions.h"
#include "ui/ErrorDisplay.h"

#include <QApplication>
#include <QFile>

TdmMain* dmMain = nullptr;

Notebook& MainNotebook() {
    // Lets callers reach the notebook without holding dmMain, and fails loudly before creation or
    // after destruction.
    if (!dmMain)
        throw DbError(QStringLiteral("数据模块尚未创建"));
    return dmMain->notebook;
}

TdmMain::TdmMain(const QString& appFolder, QObject* parent) : QObject(parent) {
    // Set first so that any later step that reaches the data module through dmMain finds it.
    dmMain = this;
    SetMainConnection(&conMain);
    // The folder must be known before the configuration is read, because configFileName builds on
    // AppPath.
    SetAppPath(appFolder.isEmpty() ? LocateProgramFolders(QCoreApplication::applicationDirPath()).data
                                   : appFolder);
    IniOptions().LoadFromFile(configFileName());
    // The directory rule: a directory goes with its subdirectories and their questions, through
    // the notebook; the dataset's own delete then finds its row already gone.
    qryJieGou.beforeDelete = [](Query& q) {
        ExecSQL(QStringLiteral("delete from TiMu where JieGouID = ?"), {q.text(QStringLiteral("JieGouID"))});
    };
    qryJieGou.setSql(QStringLiteral("select * from JieGou"));
    qryFenLei.setSql(QStringLiteral("select * from FenLei order by MingCheng"));
    qryJiHua.setSql(QStringLiteral("select * from JiHua order by RiQi desc limit 100"));
    qryImport_FenLei.setSql(QStringLiteral("select * from FenLei order by MingCheng"));
    try {
        // An exception from a step, such as an unreadable skin file, is shown and stops the later
        // steps. A failed skin leaves the constant lists unfilled and the notebook unopened.
        createSteps();
    } catch (...) {
        ShowCurrentException();
    }
}

void TdmMain::createSteps() {
    ChineseFaces::install();
    LoadSkin(IniOptions().SystemSkin);
    InitConsts();
    // A failure shows nothing here; the key derivation runs while the windows are built.
    notebook.openInBackground(AppPath());
}

TdmMain::~TdmMain() {
    qryJieGou.close();
    qryFenLei.close();
    qryJiHua.close();
    qryModule.close();
    qryStat.close();
    qryImport_FenLei.close();
    conMain.disconnect();
    conImport.disconnect();
    if (m_saveOnDestroy && !saveConfiguration())
        ShowErrorText(QStringLiteral("配置文件无法保存，本次的设置改动没有写入：\n%1").arg(m_saveError));
    // Another data module may have taken over the globals; only their owner clears them.
    if (dmMain == this) {
        dmMain = nullptr;
        SetMainConnection(nullptr);
    }
}

QString TdmMain::configFileName() const {
    return AppPath() + Consts::ConfigFile;
}

bool TdmMain::saveConfiguration() {
    m_saveError.clear();
    return IniOptions().SaveToFile(configFileName(), &m_saveError);
}

void TdmMain::InitConsts() {
    const TIniOptions& o = IniOptions();
    cbbItemYuanYin.setStringList(CommaText::split(o.ConstChuCuoYY));
    cbbItemTiXing.setStringList(CommaText::split(o.ConstTiXing));
    cbbItemNianJi.setStringList(CommaText::split(o.ConstNianJi));
    cbbItemXueQi.setStringList(CommaText::split(o.ConstXueQi));
    cbbItemXueKe.setStringList(CommaText::split(o.ConstXueKe));
}

void TdmMain::LoadSkin(const QString& skinName) {
    QFile file(ProgramFile(Consts::CustomDir + skinName));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取皮肤文件 %1：%2").arg(file.fileName(), file.errorString()));
    const QString sheet = QString::fromUtf8(file.readAll());
    // Remembered only after the file was read, so a failing name never replaces the configured
    // one.
    IniOptions().SystemSkin = skinName;
    // Without a QApplication only the name is kept.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}
