#include "shell/CaptureCommands.h"

#include "capture/TfrmCapture.h"
#include "data/ErrorDisplay.h"
#include "data/TIniOptions.h"
#include "platform/desktop/GlobalHotkeys.h"

#include <QEventLoop>
#include <QTimer>

namespace {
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

// Leaves apCapture however the command ends.
class CapturingGuard {
public:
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
    static const int tags[] = {0, 2, 4, 1, 3, 5, -1};
    return tags[command];
}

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
    runCaptureWindow = &CaptureCommands::RunCaptureWindow;
    connect(m_hotkeys.get(), &GlobalHotkeys::activated, this,
            Guarded(this, &CaptureCommands::MyHotKeyOperate));
}

CaptureCommands::~CaptureCommands() {
    MyHotKeysUnRegister();
}

bool CaptureCommands::hotkeysAvailable() const {
    return m_hotkeys->available();
}

void CaptureCommands::MyHotKeysRegister() {
    MyHotKeysUnRegister();
    if (!m_hotkeys->available()) {
        if (!m_toldUnavailable) {
            m_toldUnavailable = true;
            say(QStringLiteral("全局快捷键不可用（需要 X11 桌面），请使用输入模块的截取按钮。"));
        }
        return;
    }
    // In this order: a key that two commands share stays with the first.
    for (int c = 0; c < CommandCount; ++c)
        m_ids[c] = m_hotkeys->registerHotkey(configuredText(Command(c)));
}

void CaptureCommands::MyHotKeysUnRegister() {
    m_hotkeys->unregisterAll();
    for (int& id : m_ids)
        id = 0;
}

void CaptureCommands::MyHotKeyOperate(int id) {
    if (id == 0)
        return;
    for (int c = 0; c < CommandCount; ++c) {
        if (m_ids[c] != id)
            continue;
        if (c == Restore_Window)
            RestoreExecute();
        else
            CaptureExecute(TagOf(Command(c)));
        return;
    }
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
    const int pages = pageCount ? pageCount() : 0;
    if (pages >= 30) {
        say(QStringLiteral("请将现有题目处理完毕后再继续采集！\r一次性采集过多，容易导致系统不稳定..."));
        return;
    }
    if (tag > 0 && pages == 0) {
        say(QStringLiteral("请先抓取题目！"));
        return;
    }
    if (beforeCapture)
        beforeCapture();
    CapturingGuard guard(setCapturing);
    if (minimizeBeforeCapture && minimizeBeforeCapture() && minimizeMainWindow)
        minimizeMainWindow();
    // Let the minimized window and any menu leave the screen before the picture is taken.
    QEventLoop wait;
    QTimer::singleShot(captureDelayMs, &wait, &QEventLoop::quit);
    wait.exec();
    const QImage picture = runCaptureWindow(owner);
    if (!picture.isNull() && captureBMP)
        captureBMP(picture, tag);
}

void CaptureCommands::RestoreExecute() {
    if (restoreMainWindow)
        restoreMainWindow();
}

QImage CaptureCommands::RunCaptureWindow(QWidget* owner) {
    TfrmCapture window(owner);
    window.Init();
    QImage picture;
    if (window.exec() == QDialog::Accepted)
        picture = window.selection();
    window.clear();
    return picture;
}
