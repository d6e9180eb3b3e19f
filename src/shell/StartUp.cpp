#include "shell/StartUp.h"

#include "capture/TfraModuleInput.h"
#include "capture/TfrmCapture.h"
#include "data/Consts.h"
#include "data/MessageBoxes.h"
#include "data/TdmMain.h"
#include "data/TfrmPublic_Progress.h"
#include "platform/desktop/FileTypeRegistration.h"
#include "platform/desktop/SingleInstance.h"
#include "shell/BackupTiles.h"
#include "shell/CaptureCommands.h"
#include "shell/DateFormatGuard.h"
#include "shell/TfrmCustomHotKey.h"
#include "shell/TfrmQuireMain.h"

#include <QCoreApplication>
#include <memory>

StartUp::StartUp(Options options) : m_options(std::move(options)) {
    // Before anything is started: the file type registration already runs a program.
    Consts::takeDatabaseKeyFromEnvironment();
    if (m_options.appFolder.isEmpty())
        m_options.appFolder = QCoreApplication::applicationDirPath();
}

StartUp::~StartUp() {
    m_progress.reset(); // a child of the main window
    m_captureWindow.reset();
    // The main window releases the hotkeys through the capture commands when it goes, so they
    // outlive it.
    m_main.reset();
    m_capture.reset();
    m_dm.reset();
    m_guard.reset();
}

StartUp::Outcome StartUp::create() {
    if (m_options.singleInstance) {
        m_guard = std::make_unique<SingleInstance>(Consts::SingleInstanceName);
        // A second copy ends here, before it creates or writes anything.
        if (!m_guard->claim())
            return Outcome::SecondCopy;
    }
    if (m_options.registerFileType) {
        try {
            RegisterFileType({QStringLiteral(".rvf"), QStringLiteral("Mindora_Quire.rvf"),
                              QStringLiteral("思笺文件格式"), QCoreApplication::applicationFilePath(), 0});
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("思笺文件格式（.rvf）关联失败：%1\n请以管理员身份运行本程序后再试。")
                          .arg(QString::fromUtf8(e.what())));
        }
    }
    SystemDateFormatLayer systemLayer;
    DateFormatLayer& layer = m_options.dateLayer ? *m_options.dateLayer : systemLayer;
    if (!EnsureShortDateFormat(layer, m_options.appFolder))
        return Outcome::Relaunched;

    m_dm = std::make_unique<TdmMain>(m_options.appFolder);
    m_main = std::make_unique<TfrmQuireMain>(nullptr, m_options.deferModules);
    m_captureWindow = std::make_unique<TfrmCapture>();
    m_progress = std::make_unique<TfrmPublic_Progress>(m_main.get());
    if (m_guard)
        QObject::connect(m_guard.get(), &SingleInstance::restoreRequested, m_main.get(),
                         &TfrmQuireMain::restoreAndRaise);
    wireCommands();
    return Outcome::Run;
}

// The hotkeys, the capture and restore commands and the hotkey editor, between the main window and
// the input module.
void StartUp::wireCommands() {
    TfrmQuireMain* w = m_main.get();
    m_capture = std::make_unique<CaptureCommands>();
    CaptureCommands& c = *m_capture;
    auto input = [w]() -> TfraModuleInput& {
        w->ensureModules();
        return *w->fraModuleInput;
    };
    c.owner = w;
    c.alert = [w](const QString& text) { w->ShowAlert(text); };
    c.capturing = [w] { return w->mypattern == TPattern::apCapture; };
    // A capture during a review session comes back to the session.
    c.setCapturing = [w, before = std::make_shared<TPattern>(TPattern::apNormal)](bool on) {
        if (on && w->mypattern != TPattern::apCapture)
            *before = w->mypattern;
        w->mypattern = on ? TPattern::apCapture : *before;
    };
    c.pageCount = [input] { return input().pageCount(); };
    c.beforeCapture = [w, input] {
        const ScreenModule open = w->moduleOnScreen();
        if (open != ScreenModule::None && open != ScreenModule::Input)
            w->ParkModule(&input());
    };
    c.minimizeBeforeCapture = [input] { return input().barItemCaptureMinimize->isChecked(); };
    c.minimizeMainWindow = [w] { w->showMinimized(); };
    c.captureBMP = [input](const QImage& picture, int tag) { input().CaptureBMP(picture, tag); };
    c.restoreMainWindow = [w] {
        w->restoreAndRaise();
        w->OpenModule(ScreenModule::Input);
    };
    w->setHotkeyControl(&c);
    w->MyHotKeysRegister();
    w->OnCapture = [&c](int tag) { c.CaptureExecute(tag); };
    w->OnBackup = [w] { BackupTiles::BackupTileClicked(*w); };
    w->OnMerge = [w](int) { BackupTiles::MergeTileClicked(*w); };
    w->OnEditHotkeys = [w] {
        TfrmCustomHotKey editor(w);
        editor.exec(); // the window registers the hotkeys again afterwards
    };
}
