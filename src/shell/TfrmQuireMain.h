#pragma once

#include "shell/AlertWindow.h"
#include "shell/KeyRouting.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class HelpWindow;
class HotkeyControl;
class QToolButton;
class TfraModuleExportLocal;
class TfraModuleInput;
class TfraModuleList;
class TfraModuleOCR;
class TfraModuleStat;
class TfraReview;
class TileControl;

enum class TPattern { apNormal, apCapture, apPlay };

// The main window: the tile start screen, the five modules as the tiles' detail pages, the
// keyboard shortcuts, and the requests that cross modules.
class TfrmQuireMain : public QMainWindow {
    Q_OBJECT
public:
    // With deferModules the window shows its tiles first and builds the five modules right after it
    // is on screen (or earlier, at the first request that needs one).
    explicit TfrmQuireMain(QWidget* parent = nullptr, bool deferModules = false);
    ~TfrmQuireMain() override;

    // Brought back by a second copy of the program.
    void restoreAndRaise();
    QString tileTitle() const;

    // The global hotkeys; may stay unset (then dialogs and popups switch nothing).
    void setHotkeyControl(HotkeyControl* hotkeys) { m_hotkeys = hotkeys; }
    HotkeyControl* hotkeyControl() const { return m_hotkeys; }

    TPattern mypattern = TPattern::apNormal;
    bool InputInitialized = false;
    bool SettingParam = false;

    // The module frames, created by InitModules and owned by the window.
    TfraModuleList* fraModuleList = nullptr;
    TfraModuleInput* fraModuleInput = nullptr;
    TfraModuleOCR* fraModuleOCR = nullptr;
    TfraModuleExportLocal* fraModuleExportLocal = nullptr;
    TfraModuleStat* fraModuleStat = nullptr;
    TfraReview* fraReview = nullptr; // the review screen (复习), the window's apPlay mode

    TileControl* tileCtrlMain;
    QToolButton* tileActionItemBlackSkin;
    AlertWindowManager alertWindowMgrMain;

    void InitModules();
    void FinalizeModule();
    // Creates the modules and their detail pages unless that has been done.
    void ensureModules();

    // Requests of the modules.
    // Opens the question in the input module (its page comes back when it is open already).
    void EditCurTiMu(const QString& tiMuID);
    void BatchEdit(const QStringList& ids);
    // The export job: question IDs in export order and the export options.
    void ExportData(const QStringList& items, quint16 options);
    // The review screen over the scope (empty: the whole notebook): the ticked questions all, due
    // or not (ticked), or those due today and the day's new ones.
    void Review(const QStringList& scope = {}, bool ticked = false);
    // The review tile names how many questions are due today and how many new ones the day takes
    // ("到期 3 · 新 7"); it is counted again at the next midnight (dayTimer).
    void refreshReviewTile();
    const QTimer& dayTimer() const { return m_dayTimer; }
    void Stat();
    void CallOCR();
    void LocalDocCleared();
    void BeginSetParam() { SettingParam = true; }
    void EndSetParam() { SettingParam = false; }

    void MyHotKeysRegister();
    void MyHotKeysUnregister();

    // A refused command, in an alert window.
    void ShowAlert(const QString& text, const QString& caption = QStringLiteral("警告"));

    // The tile names of the modules' detail pages.
    static QString TileOf(ScreenModule module);
    void OpenModule(ScreenModule module);
    ScreenModule moduleOnScreen() const;
    // Hides a module frame and takes it out of its page; opening its tile puts it back.
    void ParkModule(QWidget* module);

    // The keyboard shortcuts: the state they depend on, and applying a decision.
    KeyContext keyContext() const;
    // Routes the key through the rules and acts; true when the key is consumed.
    bool HandleShortcut(int key, Qt::KeyboardModifiers held);

    // Runs a dialog of the window with the hotkeys released and the tile screen hidden; both come
    // back afterwards, also when the dialog ends with an error.
    void RunModal(const std::function<void()>& dialog);

    // Commands built with the hotkeys and the data tools; unset ones do nothing.
    std::function<void(int tag)> OnCapture; // the six capture actions of the input module, by tag
    std::function<void()> OnEditHotkeys;    // the hotkey editor (run inside RunModal)
    std::function<void()> OnBackup;         // inside RunModal
    std::function<void(int tag)> OnMerge;   // inside RunModal; the merge tile's tag

Q_SIGNALS:
    void firstShown();

protected:
    // Questions with unsaved changes are never dropped without asking.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitWindowTexts();
    void InitTiles();
    void AssignTileDetails();
    void SwitchSkin();
    void TileClicked(const QString& name);
    void ShowHelp(const QString& file);
    void DetailOpened(const QString& name);
    void DetailClosed(const QString& name);
    void InputOpened();
    void ListOpened();
    void StatOpened();
    QWidget* moduleWidget(ScreenModule module) const;
    bool applyRoute(const KeyRoute& route);

    HotkeyControl* m_hotkeys = nullptr;
    QWidget* m_parking; // hidden holder of frames taken out of their pages
    bool m_shownOnce = false;
    // Whether the window was maximized before it was last minimized; window managers do not all
    // keep that state through a minimize.
    bool m_restoreMaximized = false;
    bool m_modulesReady = false;
    bool m_deferModules = false;
    QTimer m_dayTimer;
    // The help when the desktop has no browser: a window of its own that stays open beside ours
    // and is gone with the main window.
    std::unique_ptr<HelpWindow> m_helpWindow;
};

// The program's main window, set while one exists.
extern TfrmQuireMain* frmQuireMain;
