#pragma once

#include "shell/HotkeyControl.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class GlobalHotkeys;
class GlobalShortcutsPortal;
class CaptureNotice;
class QWidget;

// The seven system-wide hotkeys and the commands they start: capturing a rectangle of the screen
// (tags 0 to 5) and bringing the main window back. The main window supplies the hooks.
class CaptureCommands : public QObject, public HotkeyControl {
    Q_OBJECT
public:
    enum Command { C_TiMu, C_DaAn, C_Annex, Ctrl_TiMu, Ctrl_DaAn, Ctrl_Annex, Restore_Window, CommandCount };
    // The capture tag of each capture command (0 question, 1 join to question, 2 answer, …).
    static int TagOf(Command command);
    // The tag of a capture named on the command line: "question", "answer" or "annex".
    static std::optional<int> TagOfKind(const QString& kind);

    explicit CaptureCommands(QObject* parent = nullptr);
    ~CaptureCommands() override;

    // What the commands need of the main window and the input module.
    std::function<void(const QString&)> alert;
    std::function<bool()> capturing;        // the window's mode is apCapture
    std::function<void(bool)> setCapturing; // enter or leave apCapture
    std::function<int()> pageCount;         // question pages of the input module
    std::function<void()> beforeCapture;    // hide the input module when another detail is open
    std::function<bool()> minimizeBeforeCapture;
    std::function<void()> minimizeMainWindow;
    std::function<void(const QImage&, int tag)> captureBMP;
    std::function<int()> currentPageNumber;  // of the input module's page that took the picture, from 1
    std::function<void()> restoreMainWindow; // show, raise and open the input tile
    // Shows the capture window for the capture `tag` modally; the selected picture, or a null image
    // when cancelled.
    std::function<QImage(QWidget* owner, int tag)> runCaptureWindow;
    QWidget* owner = nullptr;
    // The longest wait for our windows (the minimised main window, the notice, alerts) to leave
    // the screen.
    int vanishBoundMs = 500;

    void MyHotKeysRegister() override;
    void MyHotKeysUnRegister() override;
    void MyHotKeyOperate(int id);
    // The hotkey id of a command, 0 when it has none.
    int hotkeyId(Command command) const { return m_ids[command]; }
    bool hotkeysAvailable() const;

    void CaptureExecute(int tag);
    void RestoreExecute();

    // The word after a capture into question page `page` (from 1) with `tag`; `restoreKey` brings
    // the main window back.
    static QString NoticeText(int page, int tag, const QString& restoreKey);
    // The word after the last capture while it shows.
    CaptureNotice* notice() const;

    // How the pupil binds the captures on a desktop that offers no global shortcuts to programs.
    static QString BindByHandHint();

    // The default capture window run: on the screens' picture, or on `screenshot` when given.
    static QImage RunCaptureWindow(QWidget* owner, int tag, const QImage& screenshot = QImage());

    // Why a capture asked for while a dialog is open does not start, and why a capture too small
    // to be a question's picture is not taken.
    static QString DialogOpenText();
    static QString TooSmallText();

private:
    void say(const QString& text);
    void showNotice(const QString& text);
    // The capture window on the screen as it is: grabbed directly on X11, through the desktop
    // portal on Wayland, where no client may read the screen itself.
    QImage captureScreen(QWidget* owner, int tag);
    // On Wayland the desktop portal binds the shortcuts; they act only while registered.
    void registerPortalShortcuts();
    void portalShortcut(const QString& id);
    void runCommand(Command command);
    void tellUnavailable(const QString& text);
    std::unique_ptr<GlobalHotkeys> m_hotkeys;
    std::unique_ptr<GlobalShortcutsPortal> m_portal;
    bool m_portalChecked = false;
    bool m_portalActive = false;
    int m_ids[CommandCount] = {};
    bool m_toldUnavailable = false;
    QPointer<CaptureNotice> m_notice;
};
