/*
 * Turns the seven capture commands into actions. On X11 they arrive as GlobalHotkeys ids kept in
 * m_ids; on Wayland they arrive as the portal ids of kPortalCommands. Both paths meet in
 * runCommand, which either brings the main window back or calls CaptureExecute with the command's
 * tag. CaptureExecute checks whether a capture may start, moves our windows away, runs the
 * runCaptureWindow hook and hands the picture to captureBMP before showing a CaptureNotice. Every
 * hook except runCaptureWindow is checked before use, so an unset hook turns its step into
 * nothing. After MyHotKeysUnRegister, no key acts until MyHotKeysRegister runs again.
 */
#include "shell/CaptureCommands.h"

#include "capture/CaptureLayers.h"
#include "capture/CaptureScreens.h"
#include "capture/TfraModuleInput.h"
#include "capture/TfrmCapture.h"
#include "core/TIniOptions.h"
#include "platform/desktop/GlobalHotkeys.h"
#include "platform/desktop/GlobalShortcutsPortal.h"
#include "platform/desktop/ScreenshotPortal.h"
#include "platform/imaging/PictureLimits.h"
#include "shell/CaptureNotice.h"
#include "shell/CaptureTestHook.h"
#include "shell/OwnWindowsAway.h"
#include "ui/ErrorDisplay.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace {
// Any value past Ctrl_Annex, that is Restore_Window, falls to the restore key's text.
QString configuredText(CaptureCommands::Command command) {
    const TIniOptions& o = IniOptions();
    switch (command) {
    case CaptureCommands::C_TiMu:
        return o.ConstCapture_TiMu;
    case CaptureCommands::C_DaAn:
        return o.ConstCapture_DaAn;
    case CaptureCommands::C_Annex:
        return o.ConstCapture_Annex;
    case CaptureCommands::Ctrl_TiMu:
        return o.ConstCapture_CTiMu;
    case CaptureCommands::Ctrl_DaAn:
        return o.ConstCapture_CDaAn;
    case CaptureCommands::Ctrl_Annex:
        return o.ConstCapture_CAnnex;
    default:
        return o.ConstCapture_Restore;
    }
}

// The desktop's names of the commands (stable: a desktop keeps the keys the pupil chose by them)
// and what its settings show.
struct PortalCommand {
    const char* id;
    const char* description;
};
// Indexed by Command, so the order must follow the enum: portalShortcut finds command c by the id
// in entry c.
const PortalCommand kPortalCommands[CaptureCommands::CommandCount] = {
    {"capture-question", "截取题目"},          {"capture-answer", "截取答案"},
    {"capture-annex", "截取附加内容"},         {"capture-join-question", "截取附加到题目"},
    {"capture-join-answer", "截取附加到答案"}, {"capture-join-annex", "截取附加到附加内容"},
    {"restore-window", "查看截取结果"},
};

bool onWayland() {
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

// Leaves apCapture however the command ends.
class CapturingGuard {
public:
    // Holds a reference to the hook, not a copy, so the hook object must outlive the guard. An
    // empty hook makes both ends do nothing.
    explicit CapturingGuard(const std::function<void(bool)>& set) : m_set(set) {
        if (m_set)
            m_set(true);
    }
    ~CapturingGuard() {
        if (m_set)
            m_set(false);
    }

private:
    const std::function<void(bool)>& m_set;
};
} // namespace

int CaptureCommands::TagOf(Command command) {
    // Indexed by Command. Ctrl_TiMu (3) gives 1, C_DaAn (1) gives 2, and Restore_Window gives -1
    // because it captures nothing.
    static const int tags[] = {0, 2, 4, 1, 3, 5, -1};
    return tags[command];
}

// Only the three plain captures have a kind. The match is exact, and any other text gives nullopt.
std::optional<int> CaptureCommands::TagOfKind(const QString& kind) {
    if (kind == QStringLiteral("question"))
        return TagOf(C_TiMu);
    if (kind == QStringLiteral("answer"))
        return TagOf(C_DaAn);
    if (kind == QStringLiteral("annex"))
        return TagOf(C_Annex);
    return std::nullopt;
}

CaptureCommands::CaptureCommands(QObject* parent)
    : QObject(parent), m_hotkeys(std::make_unique<GlobalHotkeys>()) {
    runCaptureWindow = [this](QWidget* window, int tag) { return captureScreen(window, tag); };
    connect(m_hotkeys.get(), &GlobalHotkeys::activated, this,
            Guarded(this, &CaptureCommands::MyHotKeyOperate));
}

CaptureCommands::~CaptureCommands() {
    MyHotKeysUnRegister();
}

bool CaptureCommands::hotkeysAvailable() const {
    return m_hotkeys->available() || (m_portal && m_portal->isBound());
}

QString CaptureCommands::BindByHandHint() {
    return QStringLiteral("此桌面不提供全局快捷键。请在桌面的键盘设置中添加自定义快捷键，命令为：\r"
                          "quiredesk --capture question（截取题目）\r"
                          "quiredesk --capture answer（截取答案）\r"
                          "quiredesk --capture annex（截取附加内容）");
}

// The alert shows at most once per object, so registering again after each dialog does not repeat
// it.
void CaptureCommands::tellUnavailable(const QString& text) {
    if (m_toldUnavailable)
        return;
    m_toldUnavailable = true;
    say(text);
}

void CaptureCommands::MyHotKeysRegister() {
    // Unregistering first makes a repeated call replace the old ids instead of adding a second
    // set.
    MyHotKeysUnRegister();
    if (!m_hotkeys->available()) {
        if (onWayland())
            registerPortalShortcuts();
        else
            tellUnavailable(QStringLiteral("全局快捷键不可用（需要 X11 桌面），请使用输入模块的截取按钮。"));
        return;
    }
    // In this order: a key that two commands share stays with the first.
    for (int c = 0; c < CommandCount; ++c)
        m_ids[c] = m_hotkeys->registerHotkey(configuredText(Command(c)));
}

void CaptureCommands::registerPortalShortcuts() {
    if (!m_portalChecked) {
        // Bound once per run: a desktop may ask the pupil to confirm, so not again after every dialog.
        m_portalChecked = true;
        auto portal = std::make_unique<GlobalShortcutsPortal>();
        if (!portal->offered()) {
            tellUnavailable(BindByHandHint());
            return;
        }
        m_portal = std::move(portal);
        connect(m_portal.get(), &GlobalShortcutsPortal::activated, this, &CaptureCommands::portalShortcut);
        connect(m_portal.get(), &GlobalShortcutsPortal::failed, this,
                [this] { tellUnavailable(BindByHandHint()); });
        QList<GlobalShortcutsPortal::Shortcut> shortcuts;
        for (int c = 0; c < CommandCount; ++c)
            shortcuts.append({QString::fromLatin1(kPortalCommands[c].id),
                              QString::fromUtf8(kPortalCommands[c].description),
                              GlobalShortcutsPortal::triggerFromKeyText(configuredText(Command(c)))});
        m_portal->bind(shortcuts);
    }
    // The portal stays bound between dialogs, and only this flag, cleared in MyHotKeysUnRegister,
    // switches its shortcuts off and on. It stays false when the desktop offered no portal.
    m_portalActive = m_portal != nullptr;
}

void CaptureCommands::portalShortcut(const QString& id) {
    if (!m_portalActive)
        return; // a dialog is open, as with the X11 hotkeys switched off
    // An id that matches no entry is ignored.
    for (int c = 0; c < CommandCount; ++c)
        if (id == QLatin1String(kPortalCommands[c].id))
            return runCommand(Command(c));
}

void CaptureCommands::runCommand(Command command) {
    if (command == Restore_Window)
        RestoreExecute();
    else
        CaptureExecute(TagOf(command));
}

void CaptureCommands::MyHotKeysUnRegister() {
    m_portalActive = false;
    m_hotkeys->unregisterAll();
    for (int& id : m_ids)
        id = 0;
}

void CaptureCommands::MyHotKeyOperate(int id) {
    // Slots of m_ids hold 0 after MyHotKeysUnRegister and for commands without a key. Without this
    // check, an id of 0 would run the first such command.
    if (id == 0)
        return;
    for (int c = 0; c < CommandCount; ++c)
        if (m_ids[c] == id)
            return runCommand(Command(c));
}

void CaptureCommands::say(const QString& text) {
    if (alert)
        alert(text);
}

void CaptureCommands::CaptureExecute(int tag) {
    if (capturing && capturing()) {
        say(QStringLiteral("当前正处于截屏状态，请取消或完成采集动作才能继续！"));
        return;
    }
    // A request from the command line arrives whatever is open; the picture would go into the
    // page the dialog is working on.
    if (QApplication::activeModalWidget()) {
        say(DialogOpenText());
        return;
    }
    // An unset pageCount counts as no pages. Then tag 0 goes ahead, while tags 1 to 5 are stopped
    // by the check below.
    const int pages = pageCount ? pageCount() : 0;
    if (pages >= PictureLimits::CapturePagesMost) {
        say(TfraModuleInput::TooManyPagesText());
        return;
    }
    if (tag > 0 && pages == 0) {
        say(QStringLiteral("请先抓取题目！"));
        return;
    }
    if (beforeCapture)
        beforeCapture();
    // From here on the mode is apCapture. The guard leaves that mode on every return below and
    // when an exception passes through.
    CapturingGuard guard(setCapturing);
    QImage picture;
    {
        // The picture shows the screen as the pupil left it, without any window of ours.
        const bool minimize = minimizeBeforeCapture && minimizeBeforeCapture() && minimizeMainWindow;
        const OwnWindowsAway away(owner, minimize ? minimizeMainWindow : std::function<void()>(), m_notice,
                                  vanishBoundMs);
        // The inner scope ends OwnWindowsAway's lifetime before the result is examined, so
        // whatever it undoes on destruction also happens for a cancelled capture.
        picture = runCaptureWindow(owner, tag);
    }
    // A null image means the window was cancelled, or the Wayland screenshot failed and was
    // already reported, so nothing more is said.
    if (picture.isNull())
        return;
    if (CaptureLayers::IsTooSmall(picture)) {
        say(TooSmallText());
        return;
    }
    CaptureTestHook::handOver(picture);
    // Without captureBMP the picture is dropped, and no notice appears.
    if (!captureBMP)
        return;
    captureBMP(picture, tag);
    if (currentPageNumber)
        showNotice(NoticeText(currentPageNumber(), tag, IniOptions().ConstCapture_Restore));
}

QString CaptureCommands::DialogOpenText() {
    return QStringLiteral("当前有对话框未关闭，请先关闭对话框再继续采集！");
}

QString CaptureCommands::TooSmallText() {
    return QStringLiteral("截取的区域太小（宽和高都不足 %1 像素），已放弃，请重新截取！")
        .arg(CaptureLayers::MinSide);
}

QString CaptureCommands::NoticeText(int page, int tag, const QString& restoreKey) {
    static const char* const kinds[] = {"题目图片", "答案图片", "补充图片"};
    // The kind is clamp(tag,0,5)/2: tags 0 and 1 give the first kind, 2 and 3 the second, 4 and 5
    // the third. Tag 3 gives 3/2 = 1, and -1 clamps to 0.
    const QString done = QStringLiteral("已截取到 错题%1 的%2")
                             .arg(page)
                             .arg(QString::fromUtf8(kinds[std::clamp(tag, 0, 5) / 2]));
    // A blank restore key drops the "按 … 查看" part, because there is no key to press.
    if (restoreKey.trimmed().isEmpty())
        return done;
    return done + QStringLiteral("，按 %1 查看").arg(restoreKey.trimmed());
}

CaptureNotice* CaptureCommands::notice() const {
    return m_notice;
}

void CaptureCommands::showNotice(const QString& text) {
    // m_notice is a QPointer, so a notice that has already closed and deleted itself leaves it
    // null.
    if (m_notice)
        m_notice->close();              // a new capture's word replaces the last one
    m_notice = new CaptureNotice(text); // deletes itself when it closes
    m_notice->showOnScreen();
}

void CaptureCommands::RestoreExecute() {
    if (m_notice)
        m_notice->close(); // the pupil is looking at what it told of
    if (restoreMainWindow)
        restoreMainWindow();
}

QImage CaptureCommands::captureScreen(QWidget* owner, int tag) {
    // On X11 the capture window grabs the screens itself; only Wayland needs the portal's picture.
    if (!onWayland())
        return RunCaptureWindow(owner, tag);
    QString error;
    QImage shot = ScreenshotPortal().take(10000, &error);
    // The portal's error text is passed on to the pupil unchanged.
    if (shot.isNull()) {
        say(error);
        return {};
    }
    // The portal's picture is in device pixels; the window shows it at the desktop's logical size.
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->geometry();
    shot.setDevicePixelRatio(CaptureScreens::Ratio(shot.width(), CaptureScreens::Desktop(screens)));
    return RunCaptureWindow(owner, tag, shot);
}

QImage CaptureCommands::RunCaptureWindow(QWidget* owner, int tag, const QImage& screenshot) {
    TfrmCapture window(owner);
    window.setTag(tag);
    if (screenshot.isNull())
        window.Init();
    else
        window.Init(screenshot);
    const QRect testSelection = CaptureTestHook::selection();
    if (testSelection.isValid()) {
        // The zero-delay timer fires only after exec() has started the dialog's event loop. So the
        // selection lands on the initialised, shown window, and accept() ends exec with Accepted.
        QTimer::singleShot(0, &window, [&window, testSelection] {
            window.setSelectionRect(testSelection);
            window.accept();
        });
    }
    QImage picture;
    if (window.exec() == QDialog::Accepted)
        picture = window.selection();
    // clear() runs after the selection has been copied out, whether or not the dialog was
    // accepted.
    window.clear();
    return picture;
}
