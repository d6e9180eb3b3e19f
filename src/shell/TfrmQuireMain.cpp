/*
 * Main window made of tiles: a TileControl fills the window, and its tiles either open module
 * frames as detail pages or run dialogs. Module frames are built lazily by ensureModules, at
 * construction or, with deferred modules, right after the first show; every entry point that needs
 * them calls it first. Frames that are not on screen sit under the hidden m_parking widget.
 * Dialogs run through RunModal, which turns hotkeys off and hides the tiles while they are open.
 * An application-wide event filter turns each key for this window into a KeyContext, passes it to
 * RouteKey and carries out the result with applyRoute.
 */
#include "shell/TfrmQuireMain.h"

#include "capture/TfraCuoTi.h"
#include "capture/TfraModuleInput.h"
#include "capture/TfrmSysParams.h"
#include "core/AppPath.h"
#include "core/Consts.h"
#include "core/ExportTypes.h"
#include "core/ListItemValidator.h"
#include "core/ReviewStore.h"
#include "core/TIniOptions.h"
#include "export/ExportAction.h"
#include "export/TfraModuleExportLocal.h"
#include "export/TfraRTFDoc.h"
#include "library/TfraModuleList.h"
#include "library/TfraModuleStat.h"
#include "ocr/CuoTiOcrLink.h"
#include "ocr/TfraModuleOCR.h"
#include "review/TfraReview.h"
#include "shell/HelpWindow.h"
#include "shell/HotkeyControl.h"
#include "shell/SkinSwitch.h"
#include "shell/TileArt.h"
#include "shell/TileArtCache.h"
#include "shell/TileControl.h"
#include "ui/ErrorDisplay.h"
#include "ui/ShellHelpers.h"
#include "ui/TdmMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <limits>

// Points to the living window; it is set by the constructor and cleared by the destructor only if
// it still points here.
TfrmQuireMain* frmQuireMain = nullptr;

namespace {
// Tile object names. TileOf and the tile callbacks compare against them, so each one must match a
// tile added in InitTiles.
const QString TileProcessMap = QStringLiteral("tileItemProcessMap");
const QString TileInput = QStringLiteral("tileItemInput");
const QString TileList = QStringLiteral("tileItemList");
const QString TileBackup = QStringLiteral("tileItemBackup");
const QString TileHeBing = QStringLiteral("tileItemHeBing");
const QString TileConsts = QStringLiteral("tileItemConsts");
const QString TileShortCut = QStringLiteral("tileItemShortCut");
const QString TileOCR = QStringLiteral("tileItemOCR");
const QString TileExport = QStringLiteral("tileItemExport");
const QString TileStat = QStringLiteral("tileItemStat");
const QString TileReview = QStringLiteral("tileItemReview");

// Milliseconds between frames of the process-map tile, that is 15 s.
constexpr int ProcessMapInterval = 15000;

// The tool panel on the configured side, and the hand switch showing it.
void showHand(TfraModuleInput& module, bool left) {
    module.ChangeToolPosition(left);
    module.barItemHand->setChecked(left);
}

// Hides a widget for the length of a request and shows it again, also when the request fails.
class HiddenWhile {
public:
    explicit HiddenWhile(QWidget* widget) : m_widget(widget) { m_widget->hide(); }
    ~HiddenWhile() { m_widget->show(); }
    HiddenWhile(const HiddenWhile&) = delete;
    HiddenWhile& operator=(const HiddenWhile&) = delete;

private:
    QWidget* m_widget;
};

// The frame around the window's own dialogs: hotkeys off and tiles hidden, then both back.
class ModalFrame {
public:
    explicit ModalFrame(TfrmQuireMain& window) : m_window(window) {
        m_window.MyHotKeysUnregister();
        m_window.tileCtrlMain->hide();
    }
    ~ModalFrame() {
        m_window.tileCtrlMain->show();
        m_window.MyHotKeysRegister();
        // A merge brings questions and reviews, the settings another number of new questions.
        m_window.refreshReviewTile();
    }
    ModalFrame(const ModalFrame&) = delete;
    ModalFrame& operator=(const ModalFrame&) = delete;

private:
    TfrmQuireMain& m_window;
};

// What the focused widget does with keys: whether it types, and whether it also takes the arrows.
struct TypingFocus {
    // typing: the control accepts text; arrows: it also uses the arrow keys; listOnly: an editable
    // combo whose line edit has a ListItemValidator.
    bool typing = false;
    bool arrows = false;
    bool listOnly = false;
};

TypingFocus typingFocusOf(QWidget* w) {
    // The workspace's page editor sits in a graphics view: the view has the focus, the editor inside
    // it gets the keys.
    if (auto* view = qobject_cast<QGraphicsView*>(w); view && view->scene()) {
        // focusItem is a QGraphicsItem, so a cast is needed; only a proxy widget has an inner
        // widget that the keys go to.
        auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(view->scene()->focusItem());
        if (proxy && proxy->widget()) {
            QWidget* inner = proxy->widget()->focusWidget();
            // The inner focus widget if there is one, otherwise the proxied widget itself.
            w = inner ? inner : proxy->widget();
        }
    }
    if (!w)
        return {};
    // The line edit of a spin box or combo box types for its owner.
    if (QWidget* owner = w->parentWidget();
        owner && (qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner)))
        w = owner;
    // A spin box types and takes the arrows, unless it is read-only.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
        return {!spin->isReadOnly(), !spin->isReadOnly()};
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        const QLineEdit* edit = combo->lineEdit();
        // An editable combo types but leaves the arrows to routing.
        return {combo->isEditable(), false,
                edit && qobject_cast<const ListItemValidator*>(edit->validator()) != nullptr};
    }
    // A single-line edit types but does not claim the arrows.
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return {!line->isReadOnly(), false};
    if (auto* text = qobject_cast<QTextEdit*>(w))
        return {!text->isReadOnly(), !text->isReadOnly()};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        return {!plain->isReadOnly(), !plain->isReadOnly()};
    // Any other widget, including buttons and views, counts as not typing.
    return {};
}

// Whether the focus is in the cell editor a grid has open. The window's grids keep no persistent
// editors or cell widgets, so a widget on the current cell is an edit that Esc can cancel.
bool editingCell(QWidget* focus) {
    // Walks up from the focus to the first item view; only that nearest view decides.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            QWidget* editor = view->indexWidget(view->currentIndex());
            return editor && (editor == focus || editor->isAncestorOf(focus));
        }
    }
    return false;
}
} // namespace

TfrmQuireMain::TfrmQuireMain(QWidget* parent, bool deferModules)
    : QMainWindow(parent), m_deferModules(deferModules) {
    frmQuireMain = this;
    setObjectName(QStringLiteral("frmQuireMain"));
    // Hidden parent for module frames that are not on screen; ParkModule returns frames here.
    m_parking = new QWidget(this);
    m_parking->setObjectName(QStringLiteral("moduleParking"));
    m_parking->hide();
    tileCtrlMain = new TileControl(this);
    setCentralWidget(tileCtrlMain); // fills the window on every resize
    tileActionItemBlackSkin =
        tileCtrlMain->addActionItem(QStringLiteral("黑色皮肤"), QStringLiteral("tileActionItemBlackSkin"));
    connect(tileActionItemBlackSkin, &QToolButton::clicked, this, Guarded(this, &TfrmQuireMain::SwitchSkin));
    // The tile control reports clicks and page changes by tile name to the window's handlers.
    tileCtrlMain->onTileClicked = [this](const QString& name) { TileClicked(name); };
    tileCtrlMain->onDetailOpened = [this](const QString& name) { DetailOpened(name); };
    tileCtrlMain->onDetailClosed = [this](const QString& name) { DetailClosed(name); };
    // Single shot; refreshReviewTile restarts it for the next midnight each time it runs.
    m_dayTimer.setSingleShot(true);
    connect(&m_dayTimer, &QTimer::timeout, this, &TfrmQuireMain::refreshReviewTile);

    // Texts and tiles come before the modules, which with deferModules wait for the first show.
    InitWindowTexts();
    InitTiles();
    MyHotKeysRegister();
    if (!deferModules)
        ensureModules();
    // Every key passes the shortcut rules before the focused control sees it.
    qApp->installEventFilter(this);
}

void TfrmQuireMain::ensureModules() {
    // The flag is set before building, so any call made during InitModules returns at once.
    if (m_modulesReady)
        return;
    m_modulesReady = true;
    // With deferred modules, InitTiles gave the process map only its first picture; the full frame
    // set is installed now.
    if (m_deferModules) {
        TileWidget* processMap = tileCtrlMain->tile(TileProcessMap);
        processMap->setFrames(TileArt::ProcessMap(processMap->size()), ProcessMapInterval);
    }
    InitModules();
    AssignTileDetails();
    // Each capture action carries its tag in data(), which OnCapture receives; while no handler is
    // set, nothing happens.
    for (QAction* action :
         {fraModuleInput->actCaptureTiMu, fraModuleInput->actCaptureCTiMu, fraModuleInput->actCaptureDaAn,
          fraModuleInput->actCaptureCDaAn, fraModuleInput->actCaptureAnnex, fraModuleInput->actCaptureCAnnex})
        connect(action, &QAction::triggered, this, Guarded([this, action] {
                    if (OnCapture)
                        OnCapture(action->data().toInt());
                }));
    // The review tile counts the day's due questions once the notebook is open.
    QTimer::singleShot(0, this, &TfrmQuireMain::refreshReviewTile);
}

TfrmQuireMain::~TfrmQuireMain() {
    // The filter is removed first, so no key is routed into a window being torn down.
    qApp->removeEventFilter(this);
    MyHotKeysUnregister();
    FinalizeModule();
    if (frmQuireMain == this)
        frmQuireMain = nullptr;
}

void TfrmQuireMain::closeEvent(QCloseEvent* event) {
    // A save that fails keeps the window open, with its message shown.
    bool mayClose = true;
    // A false result from RunAction also cancels the close; if no input module was built, the
    // window simply closes.
    if (fraModuleInput && !RunAction([&] { mayClose = fraModuleInput->confirmCloseAll(); }))
        mayClose = false;
    if (!mayClose) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Each frame is created under m_parking, so none shows until the tile control places it.
void TfrmQuireMain::InitModules() {
    fraModuleList = new TfraModuleList(m_parking);
    fraModuleList->InitModuleLayout();
    fraModuleInput = new TfraModuleInput(m_parking);
    fraModuleInput->InitModuleLayout();
    fraModuleOCR = new TfraModuleOCR(m_parking);
    fraModuleOCR->InitModuleLayout();
    // Text recognition works on the question being edited in the input module.
    fraModuleOCR->GetCurCuoTi = [this] { return CuoTiOcrLink::For(fraModuleInput->CurItem()); };
    fraModuleExportLocal = new TfraModuleExportLocal(m_parking);
    fraModuleExportLocal->InitModulelayout();
    fraModuleStat = new TfraModuleStat(m_parking);
    fraModuleStat->InitModuleLayout();
    // A review request from the library opens the review page; see Review.
    fraModuleList->OnReview = [this](const QStringList& ids, bool ticked) { Review(ids, ticked); };
    fraReview = new TfraReview(m_parking);
    // The day's 重来 questions go to the workspace with their question text and picture.
    fraReview->OnPrintQuestions = [this](const QStringList& ids) {
        ExportData(ids, TExportOptions{oTiMu_Txt, oTiMu_Img}.bits());
    };
}

// Detaches the library's navigation, then closes the four shared queries; without a data module
// only the detach runs.
void TfrmQuireMain::FinalizeModule() {
    if (fraModuleList)
        fraModuleList->DetachNavigation();
    if (!dmMain)
        return;
    for (Query* q : {&dmMain->qryModule, &dmMain->qryJieGou, &dmMain->qryFenLei, &dmMain->qryJiHua})
        q->close();
}

void TfrmQuireMain::InitWindowTexts() {
    // The window starts on the screen's available area.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    const TIniOptions& o = IniOptions();
    setWindowTitle(o.SystemApplicationTitle);
    tileCtrlMain->setTitle(o.SystemApplicationName);
    tileActionItemBlackSkin->setText(SkinSwitch::Caption(o.SystemSkin));
}

void TfrmQuireMain::InitTiles() {
    struct Tile {
        TileDef def;
        bool picture;
    };
    const QList<Tile> tiles = {
        {{TileProcessMap, QStringLiteral("工作流程"), TileSize::Large, 4, 0, QColor(0x00, 0x8a, 0x8a)},
         false},
        {{TileInput, QStringLiteral("录入错题"), TileSize::ExtraLarge, 2, 0, QColor(0x33, 0x99, 0x33)}, true},
        {{TileList, QStringLiteral("错题库"), TileSize::ExtraLarge, 2, 0, QColor(0x1b, 0x6a, 0xc9)}, true},
        {{TileBackup, QStringLiteral("数据备份"), TileSize::Large, 0, 0, QColor(0xe0, 0x7b, 0x1a)}, true},
        {{TileHeBing, QStringLiteral("数据合并"), TileSize::Large, 0, 1, QColor(0x7b, 0x3f, 0xa8)}, true},
        {{TileConsts, QStringLiteral("参数设置"), TileSize::Regular, 0, 0, QColor(0xc4, 0x3c, 0x3c)}, true},
        {{TileShortCut, QStringLiteral("快捷键"), TileSize::Regular, 0, 0, QColor(0x2b, 0x57, 0x7a)}, true},
        {{TileReview, QStringLiteral("复习错题"), TileSize::Large, 0, 0, QColor(0x2e, 0x8b, 0x57)}, false},
        {{TileOCR, QStringLiteral("文字识别"), TileSize::Regular, 0, 0, {}}, false},
        {{TileExport, QStringLiteral("输出打印"), TileSize::Regular, 0, 0, {}}, false},
        {{TileStat, QStringLiteral("统计"), TileSize::Regular, 0, 0, {}}, false},
    };
    // Pictures are cached under a key made of name, caption and size, for example "tileItemInput
    // 录入错题 WxH", so another size gets its own picture; the lambda draws only on a cache miss.
    const TileArtCache art;
    const auto sizeKey = [](QSize size) {
        return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    };
    for (const Tile& t : tiles) {
        TileWidget* w = tileCtrlMain->addTile(t.def);
        if (t.picture)
            w->setGlyph(art.picture(t.def.name + u' ' + t.def.caption + u' ' + sizeKey(w->size()),
                                    [&] { return TileArt::Face(t.def.name, t.def.caption, w->size()); }));
    }
    // The OCR, export and statistics tiles stay hidden; their pages are reached through CallOCR,
    // ExportData and Stat.
    tileCtrlMain->setTileVisible(TileOCR, false);
    tileCtrlMain->setTileVisible(TileExport, false);
    TileWidget* processMap = tileCtrlMain->tile(TileProcessMap);
    processMap->setOverlayText(QStringLiteral("工作流程"));
    // With the modules deferred the first picture is enough to show the tiles; the others follow.
    if (m_deferModules)
        processMap->setFrames(
            {art.picture(TileProcessMap + u' ' + sizeKey(processMap->size()),
                         [&] { return TileArt::ProcessMapPicture(processMap->size(), 0); })},
            ProcessMapInterval);
    else
        processMap->setFrames(TileArt::ProcessMap(processMap->size()), ProcessMapInterval);
    tileCtrlMain->setTileVisible(TileStat, false);
    tileCtrlMain->tile(TileReview)->setOverlayText(QStringLiteral("复习错题"));
}

void TfrmQuireMain::AssignTileDetails() {
    tileCtrlMain->setDetail(TileInput, QStringLiteral("录入错题"), fraModuleInput, true);
    tileCtrlMain->setDetail(TileList, QStringLiteral("错题库"), fraModuleList, true);
    tileCtrlMain->setDetail(TileOCR, QStringLiteral("文字识别"), fraModuleOCR, false);
    tileCtrlMain->setDetail(TileExport, QStringLiteral("输出打印"), fraModuleExportLocal, false);
    tileCtrlMain->setDetail(TileStat, QString(), nullptr, false); // its frame comes on first opening
    // Like the statistics, the review screen joins the detail pages when first opened.
    tileCtrlMain->setDetail(TileReview, QStringLiteral("复习错题"), nullptr, false);
}

QString TfrmQuireMain::tileTitle() const {
    return tileCtrlMain->title();
}

void TfrmQuireMain::restoreAndRaise() {
    // A minimized window comes back maximized or normal, as the pupil last had it; see
    // changeEvent.
    if (isMinimized())
        setWindowState((m_restoreMaximized ? Qt::WindowMaximized : Qt::WindowNoState) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TfrmQuireMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Only the pupil's own maximize and restore count: a window manager may bring a minimized
    // window back in a plain state on its own (openbox does while the capture window is up).
    if (event->type() == QEvent::WindowStateChange &&
        !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) && !isMinimized())
        m_restoreMaximized = isMaximized();
}

void TfrmQuireMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Runs on the first show only. Both calls are queued in this order, so they run after the
    // window is on screen.
    if (!m_shownOnce) {
        m_shownOnce = true;
        QTimer::singleShot(0, this, &TfrmQuireMain::firstShown);
        if (m_deferModules)
            QTimer::singleShot(0, this, &TfrmQuireMain::ensureModules);
    }
}

void TfrmQuireMain::MyHotKeysRegister() {
    // Does nothing until a hotkey control is set.
    if (m_hotkeys)
        m_hotkeys->MyHotKeysRegister();
}

void TfrmQuireMain::MyHotKeysUnregister() {
    if (m_hotkeys)
        m_hotkeys->MyHotKeysUnRegister();
}

void TfrmQuireMain::ShowAlert(const QString& text, const QString& caption) {
    alertWindowMgrMain.show(caption, text);
}

// The frame's destructor brings back hotkeys and tiles even when dialog throws; an empty function
// still refreshes the review tile.
void TfrmQuireMain::RunModal(const std::function<void()>& dialog) {
    ModalFrame frame(*this);
    if (dialog)
        dialog();
}

// --- skin ---

void TfrmQuireMain::SwitchSkin() {
    // The next skin is worked out from the stored name. The data module stores it only after
    // loading succeeds; without a data module it is stored directly.
    const QString next = SkinSwitch::NextSkin(IniOptions().SystemSkin);
    try {
        if (dmMain)
            dmMain->LoadSkin(next); // stores the name once the file has been read
        else
            IniOptions().SystemSkin = next;
    } catch (...) {
        // The skin and the caption stay as they were.
        ShowCurrentException();
        return;
    }
    // The caption is read back from the options, so it matches the skin that was actually stored.
    tileActionItemBlackSkin->setText(SkinSwitch::Caption(IniOptions().SystemSkin));
}

// --- tiles and details ---

QString TfrmQuireMain::TileOf(ScreenModule module) {
    // Maps a module to its tile name; None gives an empty name.
    switch (module) {
    case ScreenModule::Input:
        return TileInput;
    case ScreenModule::List:
        return TileList;
    case ScreenModule::OCR:
        return TileOCR;
    case ScreenModule::ExportLocal:
        return TileExport;
    case ScreenModule::Stat:
        return TileStat;
    case ScreenModule::Review:
        return TileReview;
    case ScreenModule::None:
        break;
    }
    return {};
}

ScreenModule TfrmQuireMain::moduleOnScreen() const {
    // The empty check keeps None from matching, since TileOf(None) is empty as well.
    const QString open = tileCtrlMain->openDetailName();
    for (ScreenModule m : {ScreenModule::Input, ScreenModule::List, ScreenModule::OCR,
                           ScreenModule::ExportLocal, ScreenModule::Stat, ScreenModule::Review})
        if (!open.isEmpty() && TileOf(m) == open)
            return m;
    return ScreenModule::None;
}

// Every frame is null until ensureModules has run.
QWidget* TfrmQuireMain::moduleWidget(ScreenModule module) const {
    switch (module) {
    case ScreenModule::Input:
        return fraModuleInput;
    case ScreenModule::List:
        return fraModuleList;
    case ScreenModule::OCR:
        return fraModuleOCR;
    case ScreenModule::ExportLocal:
        return fraModuleExportLocal;
    case ScreenModule::Stat:
        return fraModuleStat;
    case ScreenModule::Review:
        return fraReview;
    case ScreenModule::None:
        break;
    }
    return nullptr;
}

void TfrmQuireMain::OpenModule(ScreenModule module) {
    // The frame must exist before the tile control opens its page.
    ensureModules();
    tileCtrlMain->openDetail(TileOf(module));
}

void TfrmQuireMain::ParkModule(QWidget* module) {
    // Hidden and moved back under the parking widget, so it no longer shows on a detail page.
    module->hide();
    module->setParent(m_parking);
}

void TfrmQuireMain::TileClicked(const QString& name) {
    ensureModules();
    if (name == TileProcessMap) {
        // A missing help file: the click has no effect.
        const QString help = ProgramFile(Consts::HelpFile);
        // A browser is tried first; only when it cannot be started does the built-in help window
        // open.
        if (QFileInfo::exists(help) && !openWithBrowser(help))
            ShowHelp(help);
    } else if (name == TileConsts) {
        RunModal([this] {
            TfrmSysParams dialog(this);
            // Accepted settings make the data module reload its constants.
            if (dialog.exec() == QDialog::Accepted && dmMain)
                dmMain->InitConsts();
        });
    } else if (name == TileShortCut) {
        // With a null OnEditHotkeys or OnBackup the frame still runs, because RunModal skips an
        // empty call.
        RunModal(OnEditHotkeys);
    } else if (name == TileBackup) {
        RunModal(OnBackup);
    } else if (name == TileHeBing) {
        // The merge tile's tag is read before the modal frame and passed on to OnMerge.
        const int tag = tileCtrlMain->tile(name)->def().tag;
        RunModal([this, tag] {
            if (OnMerge)
                OnMerge(tag);
        });
    }
}

void TfrmQuireMain::ShowHelp(const QString& file) {
    // Created once, with the first file; later calls show the same window again.
    if (!m_helpWindow)
        m_helpWindow = std::make_unique<HelpWindow>(file);
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void TfrmQuireMain::DetailOpened(const QString& name) {
    ensureModules();
    // Review sets apPlay before it opens the review page, so that opening does not call Review a
    // second time; a plain tile click does call it.
    if (name == TileInput)
        InputOpened();
    else if (name == TileList)
        ListOpened();
    else if (name == TileOCR)
        fraModuleOCR->LoadCurTiMu();
    else if (name == TileExport)
        fraModuleExportLocal->OnDocCleared = [this] { LocalDocCleared(); };
    else if (name == TileStat)
        StatOpened();
    else if (name == TileReview && mypattern != TPattern::apPlay)
        Review();
}

void TfrmQuireMain::DetailClosed(const QString& name) {
    if (name == TileOCR) {
        fraModuleOCR->ClearAll();
    } else if (name == TileExport) {
        // The workspace keeps at most one document, and not beyond its page.
        if (fraModuleExportLocal->docCount() > 0)
            fraModuleExportLocal->FreeFirstDoc();
    } else if (name == TileStat) {
        if (dmMain)
            dmMain->qryStat.close();
    } else if (name == TileReview) {
        // Leaving the review page ends the play state, so the next tile click starts a new review.
        mypattern = TPattern::apNormal;
    }
    // Back on the tiles: what was done there (reviews, reset progress, new questions) shows in the
    // review tile's counts.
    refreshReviewTile();
}

void TfrmQuireMain::Review(const QStringList& scope, bool ticked) {
    ensureModules();
    // Set before the page opens, so DetailOpened does not start a second review.
    mypattern = TPattern::apPlay;
    // The review frame becomes the page on first use, since AssignTileDetails left it null.
    if (!tileCtrlMain->detailControl(TileReview))
        tileCtrlMain->setDetailControl(TileReview, fraReview);
    if (tileCtrlMain->openDetailName() != TileReview)
        tileCtrlMain->openDetail(TileReview);
    // On screen first, so that it takes the keyboard.
    if (ticked)
        fraReview->Start(scope);
    else
        fraReview->Open(QSet<QString>(scope.begin(), scope.end()));
}

void TfrmQuireMain::refreshReviewTile() {
    if (!dmMain || !fraReview)
        return;
    // Uses the review frame's clock, so the counts and the midnight timer follow the same time as
    // the reviews. At 23:59:30, for example, the timer gets 30000 + 1000 = 31000 ms; the limit
    // keeps the value within int range.
    const QDateTime now = fraReview->clock();
    // The day's counts change at midnight, with nothing done.
    m_dayTimer.start(
        int(std::min<qint64>(now.msecsTo(QDateTime(now.toLocalTime().date().addDays(1), QTime(0, 0))) + 1000,
                             std::numeric_limits<int>::max())));
    try {
        const ReviewStore::DayCounts counts =
            ReviewStore(dmMain->conMain).dayCounts(now, IniOptions().ParamReviewNewPerDay);
        // The counts appear on a second line only when something is due or fresh; otherwise the
        // tile shows the plain caption.
        tileCtrlMain->tile(TileReview)
            ->setOverlayText(counts.due + counts.fresh > 0 ? QStringLiteral("复习错题\n") + counts.text()
                                                           : QStringLiteral("复习错题"));
        tileCtrlMain->tile(TileReview)->update();
    } catch (const std::exception&) {
        // A notebook that cannot be read shows the plain tile; the library reports the error.
    }
}

void TfrmQuireMain::InputOpened() {
    const TIniOptions& o = IniOptions();
    TfraModuleInput& m = *fraModuleInput;
    // Applied on every opening, so a changed hand setting takes effect.
    showHand(m, o.ParamLeftHand);
    m.OnOCR = [this] { CallOCR(); };
    // Hotkeys are off while one of the module's popups is up, and back on afterwards.
    m.OnPopupStart = [this] { MyHotKeysUnregister(); };
    m.OnPopupEnd = [this] { MyHotKeysRegister(); };
    m.OnSetParam = [this] { BeginSetParam(); };
    m.OnExitSetParam = [this] { EndSetParam(); };
    // Tool settings are applied only on the first opening; InputInitialized keeps later openings
    // from applying them again.
    if (!InputInitialized) {
        m.applyToolSettings(o.ParamWidthErazer, o.ParamWidthLine, o.ParamSizeFont, o.ParamPenColor);
        showHand(m, o.ParamLeftHand);
        InputInitialized = true;
    }
}

void TfrmQuireMain::ListOpened() {
    const TIniOptions& o = IniOptions();
    TfraModuleList& m = *fraModuleList;
    // Callbacks and options are set again on every opening, then the categories, preview and list
    // height are reloaded.
    m.setLeftHand(o.ParamLeftHand);
    m.OnBatchProcess = [this](const QStringList& ids) { BatchEdit(ids); };
    m.OnExportData = [this](const QStringList& items, quint16 options) { ExportData(items, options); };
    m.OnPopupStart = [this] { MyHotKeysUnregister(); };
    m.OnPopupEnd = [this] { MyHotKeysRegister(); };
    m.OnStat = [this] { Stat(); };
    m.OnExportAction = ExportAction::Run;
    m.setAllFenLei(o.ParamAllFenLei);
    m.ReloadFenLei();
    m.RefreshPreview();
    m.setListHeight(o.FraListListHeight);
    m.OnEditCurTiMu = [this](const QString& tiMuID) { EditCurTiMu(tiMuID); };
}

void TfrmQuireMain::StatOpened() {
    // The library frame must not show through the statistics page.
    ParkModule(fraModuleList);
    // Built here if missing and parked until the tile control takes it as its page.
    if (!fraModuleStat) {
        fraModuleStat = new TfraModuleStat(m_parking);
        fraModuleStat->InitModuleLayout();
    }
    if (!tileCtrlMain->detailControl(TileStat))
        tileCtrlMain->setDetailControl(TileStat, fraModuleStat);
    if (dmMain) {
        Query& stat = dmMain->qryStat;
        stat.close();
        // Statistics use the same SQL and parameters as the module query; with empty SQL the query
        // stays closed.
        stat.setSql(dmMain->qryModule.sql(), dmMain->qryModule.params());
        if (!stat.sql().isEmpty())
            stat.open();
    }
    fraModuleStat->Stat();
}

// --- requests ---

void TfrmQuireMain::EditCurTiMu(const QString& id) {
    ensureModules();
    // An empty id only makes sure the modules exist.
    if (id.isEmpty())
        return;
    OpenModule(ScreenModule::Input);
    // A question that is already open in the input module is just found; otherwise a new page
    // loads it while the module is hidden.
    if (fraModuleInput->FindTiMu(id))
        return;
    HiddenWhile hidden(fraModuleInput);
    fraModuleInput->CreateCuoTi()->LoadTiMu(id);
}

void TfrmQuireMain::BatchEdit(const QStringList& ids) {
    ensureModules();
    OpenModule(ScreenModule::Input);
    HiddenWhile hidden(fraModuleInput);
    // Each id is opened once: ids already open are found, and the rest are loaded into new pages.
    for (const QString& id : ids)
        if (!fraModuleInput->FindTiMu(id))
            fraModuleInput->CreateCuoTi()->LoadTiMu(id);
}

void TfrmQuireMain::ExportData(const QStringList& items, quint16 options) {
    ensureModules();
    OpenModule(ScreenModule::ExportLocal);
    HiddenWhile hidden(fraModuleExportLocal->pcExport);
    // The options word is converted back into flags for the new document.
    fraModuleExportLocal->CreateRTFDoc()->LoadTiMu(items, TExportOptions::fromBits(options));
}

void TfrmQuireMain::Stat() {
    ensureModules();
    OpenModule(ScreenModule::Stat);
}

void TfrmQuireMain::CallOCR() {
    ensureModules();
    OpenModule(ScreenModule::OCR);
}

void TfrmQuireMain::LocalDocCleared() {}

// --- keyboard ---

KeyContext TfrmQuireMain::keyContext() const {
    KeyContext c;
    c.minimized = isMinimized();
    c.module = moduleOnScreen();
    // Reads the input and list frames, so the modules must exist; every caller runs ensureModules
    // first.
    c.inputHasPage = fraModuleInput->CurItem() != nullptr;
    c.inputTextTool = fraModuleInput->currentToolIsText();
    c.settingParam = SettingParam;
    c.bianHaoPage = fraModuleList->isBianHaoPageActive();
    QWidget* focus = QApplication::focusWidget();
    const TypingFocus typing = typingFocusOf(focus);
    c.typingFocus = typing.typing;
    c.typingTakesArrows = typing.arrows;
    c.typingListOnly = typing.listOnly;
    c.cellEditing = editingCell(focus);
    // Only consulted on the input page.
    c.pictureCancels = c.module == ScreenModule::Input && fraModuleInput->pictureTakesEsc(focus);
    return c;
}

bool TfrmQuireMain::applyRoute(const KeyRoute& route) {
    QWidget* module = moduleWidget(route.module);
    switch (route.kind) {
    case KeyRoute::Kind::None:
        return false;
    case KeyRoute::Kind::Action:
        // A module that does not have the action yet still takes the key.
        if (QAction* a = module ? module->findChild<QAction*>(route.name) : nullptr)
            a->trigger();
        return true;
    // Buttons work like actions: a button that is missing still takes the key.
    case KeyRoute::Kind::Button:
        if (auto* b = module ? module->findChild<QAbstractButton*>(route.name) : nullptr)
            b->click();
        return true;
    case KeyRoute::Kind::OpenDetail:
        OpenModule(route.module);
        return true;
    case KeyRoute::Kind::CloseDetail:
        tileCtrlMain->closeDetail();
        return true;
    }
    return false;
}

// Same routing as eventFilter, for callers that pass a key directly; it returns false only for a
// None route.
bool TfrmQuireMain::HandleShortcut(int key, Qt::KeyboardModifiers held) {
    ensureModules();
    return applyRoute(RouteKey(keyContext(), key, held));
}

bool TfrmQuireMain::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Only key presses and shortcut overrides are routed.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window; its dialogs and other windows keep theirs.
    if (!widget || widget->window() != this)
        return false;
    ensureModules();
    auto* key = static_cast<QKeyEvent*>(event);
    // Uses the event's own modifiers, so the key is routed with the modifiers held when it was
    // pressed.
    const KeyRoute route = RouteKey(keyContext(), key->key(), key->modifiers());
    // Keys the route does not consume go on to the focused widget.
    if (!route.consumed())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claim the key so that no action shortcut takes it first; it comes back as a key press.
        event->accept();
        return true;
    }
    // On a KeyPress the route is carried out and the key is swallowed.
    applyRoute(route);
    return true;
}
