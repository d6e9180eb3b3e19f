#include "shell/StartUp.h"

#include "capture/TfraModuleInput.h"
#include "capture/TfrmCapture.h"
#include "core/AppPath.h"
#include "core/Consts.h"
#include "platform/desktop/FileTypeRegistration.h"
#include "platform/desktop/SingleInstance.h"
#include "shell/BackupTiles.h"
#include "shell/CaptureCommands.h"
#include "shell/DateFormatGuard.h"
#include "shell/TfrmCustomHotKey.h"
#include "shell/TfrmQuireMain.h"
#include "ui/ErrorDisplay.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"
#include "ui/TfrmPublic_Progress.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
// The request a second copy sends for a capture: "capture <tag>".
QString captureRequest(int tag) {
    return QStringLiteral("capture %1").arg(tag);
}

std::optional<int> captureTagOf(const QString& request) {
    const QStringList words = request.split(u' ');
    bool ok = false;
    const int tag = words.size() == 2 && words[0] == QStringLiteral("capture") ? words[1].toInt(&ok) : -1;
    if (!ok || tag < 0 || tag > 5)
        return std::nullopt;
    return tag;
}
} // namespace

QString StartUp::ImportRequest(const QString& file) {
    return QStringLiteral("import ") + QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded());
}

std::optional<QString> StartUp::ImportFileOf(const QString& request) {
    const QStringList words = request.split(u' ');
    if (words.size() != 2 || words[0] != QStringLiteral("import"))
        return std::nullopt;
    const QUrl url = QUrl::fromEncoded(words[1].toLatin1(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return url.toLocalFile();
}

StartUp::StartUp(Options options) : m_options(std::move(options)) {
    // Before anything is started: the file type registration already runs a program.
    Consts::takeDatabaseKeyFromEnvironment();
    m_programFolder = m_options.appFolder;
    if (m_options.appFolder.isEmpty()) {
        m_programFolder = QCoreApplication::applicationDirPath();
        m_folders = LocateProgramFolders(m_programFolder);
        m_options.appFolder = m_folders.data;
    }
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
        if (m_options.captureTag >= 0)
            m_guard->setRequest(captureRequest(m_options.captureTag));
        else if (!m_options.importFile.isEmpty())
            m_guard->setRequest(ImportRequest(m_options.importFile));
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
    if (!EnsureShortDateFormat(layer, m_programFolder))
        return Outcome::Relaunched;
    // An installed package's first start: the pupil's own folder with the ready-made notebook. A
    // failure shows here; opening the notebook then says what is missing.
    const QString unprepared = PrepareDataFolder(m_folders);
    if (!unprepared.isEmpty())
        ShowError(unprepared);
    if (m_folders.installed)
        SetSharedPath(m_folders.shared);

    m_dm = std::make_unique<TdmMain>(m_options.appFolder);
    m_main = std::make_unique<TfrmQuireMain>(nullptr, m_options.deferModules);
    // Like the modules, the capture window follows once the main window is on screen.
    if (m_options.deferModules)
        QObject::connect(m_main.get(), &TfrmQuireMain::firstShown, m_main.get(), [this] {
            if (!m_captureWindow)
                m_captureWindow = std::make_unique<TfrmCapture>();
        });
    else
        m_captureWindow = std::make_unique<TfrmCapture>();
    m_progress = std::make_unique<TfrmPublic_Progress>(m_main.get());
    wireCommands();
    wireRequests();
    return Outcome::Run;
}

// What later copies ask: restore, a capture or an import.
void StartUp::wireRequests() {
    CaptureCommands* capture = m_capture.get();
    const auto startCapture = [capture](int tag) {
        // Not inside the socket's or the window's event handler: the capture window runs modally.
        QTimer::singleShot(0, capture, [capture, tag] { capture->CaptureExecute(tag); });
    };
    if (m_guard) {
        QObject::connect(m_guard.get(), &SingleInstance::restoreRequested, m_main.get(),
                         &TfrmQuireMain::restoreAndRaise);
        QObject::connect(
            m_guard.get(), &SingleInstance::requested, capture, [this, startCapture](const QString& request) {
                if (const std::optional<int> tag = captureTagOf(request))
                    startCapture(*tag);
                else if (const std::optional<QString> file = ImportFileOf(request))
                    // Not inside the socket's handler: a PDF asks which page, modally.
                    QTimer::singleShot(0, m_main.get(),
                                       [this, file = *file] { RunAction([&] { importFile(file); }); });
            });
    }
}

void StartUp::importFile(const QString& file) {
    TfrmQuireMain* w = m_main.get();
    // As a capture: the new page would open under the dialog the pupil is working in.
    if (QApplication::activeModalWidget()) {
        w->ShowAlert(QStringLiteral("当前有对话框未关闭，请先关闭对话框再导入！"));
        return;
    }
    w->ensureModules();
    w->restoreAndRaise();
    w->OpenModule(ScreenModule::Input);
    w->fraModuleInput->ImportFile(file);
}

void StartUp::showMainWindow() {
    TfrmQuireMain* w = m_main.get();
    if (m_options.captureTag < 0) {
        w->showMaximized();
        if (!m_options.importFile.isEmpty())
            QTimer::singleShot(0, w,
                               [this, file = m_options.importFile] { RunAction([&] { importFile(file); }); });
        return;
    }
    // Our window never comes into the picture: it shows only after the capture.
    const int tag = m_options.captureTag;
    QTimer::singleShot(0, m_capture.get(), [this, w, tag] {
        RunAction([&] { m_capture->CaptureExecute(tag); });
        w->setWindowState(Qt::WindowMaximized); // as it comes back later
        w->showMinimized();
    });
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
    // A window not shown yet (a start for a capture) stays off the screen.
    c.minimizeMainWindow = [w] {
        if (w->isVisible())
            w->showMinimized();
    };
    c.captureBMP = [input](const QImage& picture, int tag) { input().CaptureBMP(picture, tag); };
    c.currentPageNumber = [input] { return input().pcInput->currentIndex() + 1; };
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
