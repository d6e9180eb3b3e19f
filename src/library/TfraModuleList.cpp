/*
 * Hosts the library module: a toolbar of list actions, a horizontal splitter holding the question
 * list (TfraList) and the navigation pane (TfraNav), and batch operations on the ticked questions.
 * The two child frames are created on demand in InitModuleLayout, which is why many methods first
 * check fraList or fraNav. Batch changes go through dmMain->notebook; keepListState then reloads
 * through the navigation pane while keeping the ticks, the current question and the check header
 * icon. Actions that read or change list data call postPendingEdit first, and PrepareOnOpen
 * applies the saved options in a fixed order.
 */
#include "library/TfraModuleList.h"

#include "capture/TfrmSaveOptions.h"
#include "core/ColumnFilterProxy.h"
#include "core/DataAccess.h"
#include "core/Query.h"
#include "core/TIniOptions.h"
#include "library/TfraList.h"
#include "library/TfraNav.h"
#include "library/TfrmBatch_ChangeProperties.h"
#include "library/TfrmJiHuaMgr.h"
#include "library/TiMuListModel.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {
// The batch entries in menu order; 0 marks a group line.
const int kBatchMenu[] = {0, 1, -1, 2, 5, -1, 3, 4, -1, 6, -1, 7};

QAction* named(QAction* action, const char* name) {
    // Returns the action so it can be named and stored in one expression; the tooltip copies the
    // text, so actList_Select, which has no text, gets no tooltip.
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(action->text());
    return action;
}
} // namespace

TfraModuleList::TfraModuleList(QWidget* parent) : TfraModuleBase(parent) {
    setObjectName(QStringLiteral("fraModuleList"));
    actList_Export =
        named(addModuleAction(QStringLiteral("输出题目（打印或到Word）（Ctrl+E）")), "actList_Export");
    actList_Prior = named(addModuleAction(QStringLiteral("上一题")), "actList_Prior");
    actList_Next = named(addModuleAction(QStringLiteral("下一题")), "actList_Next");
    actList_Save = named(addModuleAction(QStringLiteral("保存编辑结果")), "actList_Save");
    actList_Select = named(addModuleAction(QString()), "actList_Select");
    actList_Stat = named(addModuleAction(QStringLiteral("统计图表")), "actList_Stat");
    actBatch_Edit = named(addModuleAction(QStringLiteral("编辑"), 0), "actBatch_Edit");
    actBatch_Del = named(addModuleAction(QStringLiteral("删除"), 1), "actBatch_Del");
    actBatch_ChangeDir = named(addModuleAction(QStringLiteral("更改目录"), 2), "actBatch_ChangeDir");
    actBatch_IncLvl = named(addModuleAction(QStringLiteral("提高层级"), 3), "actBatch_IncLvl");
    actBatch_DecLvl = named(addModuleAction(QStringLiteral("降低层级"), 4), "actBatch_DecLvl");
    actBatch_ChangeProperties =
        named(addModuleAction(QStringLiteral("更改关键字、题型、原因"), 5), "actBatch_ChangeProperties");
    actBatch_AddJiHua = named(addModuleAction(QStringLiteral("添加到计划"), 6), "actBatch_AddJiHua");
    actBatch_ResetReview = named(addModuleAction(QStringLiteral("重置复习进度"), 7), "actBatch_ResetReview");
    actList_Review = named(addModuleAction(QStringLiteral("复习")), "actList_Review");
    actList_Review->setToolTip(QStringLiteral("复习勾选的题目；没有勾选时复习列出的题目"));
    const QList<QAction*> batch{actBatch_Edit,     actBatch_Del,        actBatch_ChangeDir,
                                actBatch_IncLvl,   actBatch_DecLvl,     actBatch_ChangeProperties,
                                actBatch_AddJiHua, actBatch_ResetReview};
    // Each batch action's data() picks its case in actBatch_EditExecute.
    for (QAction* a : batch)
        connect(a, &QAction::triggered, this,
                Guarded([this, a] { actBatch_EditExecute(a->data().toInt()); }));
    connect(actList_Prior, &QAction::triggered, this, Guarded([this] { DataMove(-1); }));
    connect(actList_Next, &QAction::triggered, this, Guarded([this] { DataMove(1); }));
    connect(actList_Save, &QAction::triggered, this, Guarded(this, &TfraModuleList::actList_SaveExecute));
    connect(actList_Select, &QAction::triggered, this, Guarded(this, &TfraModuleList::actList_SelectExecute));
    connect(actList_Review, &QAction::triggered, this, Guarded([this] {
                postPendingEdit();
                // The edit is posted before the handler check, so triggering always saves typed
                // input.
                if (!fraList || !OnReview)
                    return;
                const QStringList ticked = fraList->CheckedIDs(false);
                // Ticked questions are reviewed when there are any, otherwise every displayed one;
                // the second argument tells the handler which of the two it got.
                const QStringList scope = ticked.isEmpty() ? fraList->ShownIDs() : ticked;
                if (scope.isEmpty())
                    ShowWarning(QStringLiteral("列表中没有可复习的题目！"));
                else
                    OnReview(scope, !ticked.isEmpty());
            }));
    connect(actList_Stat, &QAction::triggered, this, Guarded([this] {
                postPendingEdit();
                if (OnStat)
                    OnStat();
            }));
    connect(actList_Export, &QAction::triggered, this, Guarded([this] {
                postPendingEdit();
                if (OnExportAction)
                    OnExportAction(*this);
            }));

    // The context menu and the toolbar submenu share the same action objects, so each entry does
    // the same in both.
    auto fillBatchMenu = [&batch](QMenu* menu) {
        for (int entry : kBatchMenu) {
            if (entry < 0)
                menu->addSeparator();
            else
                menu->addAction(batch[entry]);
        }
    };
    popupMenuList = new QMenu(this);
    popupMenuList->setObjectName(QStringLiteral("popupMenuList"));
    fillBatchMenu(popupMenuList);

    // Toolbar: export | batch submenu | save | statistics | left-hand box.
    barModuleBase->addAction(actList_Export);
    barModuleBase->addSeparator();
    auto* batchMenu = new QMenu(QStringLiteral("批量处理勾选题目"), this);
    fillBatchMenu(batchMenu);
    barSubItemBatchHandle = new QToolButton(this);
    barSubItemBatchHandle->setObjectName(QStringLiteral("barSubItemBatchHandle"));
    barSubItemBatchHandle->setText(QStringLiteral("批量处理勾选题目"));
    barSubItemBatchHandle->setMenu(batchMenu);
    barSubItemBatchHandle->setPopupMode(QToolButton::InstantPopup);
    barSubItemBatchHandle->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    barModuleBase->addWidget(barSubItemBatchHandle);
    barModuleBase->addSeparator();
    QAction* btn8 = new QAction(QStringLiteral("保存编辑结果（Ctrl+S）"), this);
    // A separate toolbar action carries the text with the shortcut hint and forwards to
    // actList_Save.
    connect(btn8, &QAction::triggered, actList_Save, &QAction::trigger);
    barModuleBase->addAction(btn8);
    barModuleBase->addSeparator();
    barModuleBase->addAction(actList_Stat);
    barModuleBase->addAction(actList_Review);
    barModuleBase->addSeparator();
    barItemLeftHand = new QCheckBox(QStringLiteral("左手用户"), this);
    barItemLeftHand->setObjectName(QStringLiteral("barItemLeftHand"));
    barItemLeftHand->setToolTip(QStringLiteral("左手用户"));
    barModuleBase->addWidget(barItemLeftHand);
    connect(barItemLeftHand, &QCheckBox::toggled, this, Guarded([this](bool left) {
                // The choice is stored in the options and the navigation pane moves at once.
                IniOptions().ParamLeftHand = left;
                ChangeNavPosition(left);
            }));

    pnlNav = new QWidget(this);
    pnlNav->setObjectName(QStringLiteral("pnlNav"));
    pnlList = new QWidget(this);
    pnlList->setObjectName(QStringLiteral("pnlList"));
    // At first the list is on the left and takes added width (stretch 1); the navigation pane
    // keeps its width.
    splitNav = new QSplitter(Qt::Horizontal, contentArea());
    splitNav->setObjectName(QStringLiteral("splitNav"));
    splitNav->setChildrenCollapsible(false);
    splitNav->addWidget(pnlList);
    splitNav->addWidget(pnlNav);
    splitNav->setStretchFactor(0, 1);
    splitNav->setStretchFactor(1, 0);
    contentLayout()->addWidget(splitNav);
}

TfraModuleList::~TfraModuleList() = default;

void TfraModuleList::InitModuleLayout() {
    // Runs once: a second call sees fraList and returns.
    if (fraList)
        return;
    fraList = new TfraList(pnlList);
    auto* listLayout = new QHBoxLayout(pnlList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(fraList);
    fraList->InitListLayout();
    // The callbacks are forwarded through lambdas that check the module's handler when called, so
    // a handler assigned after this still works.
    fraList->OnEditCurTiMu = [this](const QString& tiMuID) {
        if (OnEditCurTiMu)
            OnEditCurTiMu(tiMuID);
    };
    QTableView* grid = fraList->bandViewTiMuList;
    connect(grid, &QWidget::customContextMenuRequested, this, Guarded([this, grid](const QPoint& at) {
                popupMenuList->popup(grid->viewport()->mapToGlobal(at));
            }));

    // The navigation pane works on the list, so it is built after the list's layout is in place.
    fraNav = new TfraNav(*fraList, pnlNav);
    auto* navLayout = new QHBoxLayout(pnlNav);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->addWidget(fraNav);
    fraNav->Initlayout();
    fraNav->OnPopupStart = [this] {
        if (OnPopupStart)
            OnPopupStart();
    };
    fraNav->OnPopupEnd = [this] {
        if (OnPopupEnd)
            OnPopupEnd();
    };
    // Starting split of 700 to 300 between list and navigation pane.
    splitNav->setSizes({700, 300});
}

void TfraModuleList::ChangeNavPosition(bool left) {
    m_navLeft = left;
    const bool visible = isVisible();
    // Updates are held while the splitter is rebuilt so the pane swap is not drawn halfway.
    if (visible)
        setUpdatesEnabled(false);
    const QList<int> sizes = splitNav->sizes();
    // insertWidget moves the existing pane to the new index; the stretch factors follow the new
    // indexes.
    splitNav->insertWidget(left ? 0 : 1, pnlNav);
    splitNav->setStretchFactor(splitNav->indexOf(pnlNav), 0);
    splitNav->setStretchFactor(splitNav->indexOf(pnlList), 1);
    // The total width is kept and the navigation pane gets the narrower of the two old widths,
    // e.g. 700 and 300 become 300 and 700 when moved to the left.
    if (sizes.size() == 2 && sizes[0] + sizes[1] > 0) {
        const int nav = left ? qMin(sizes[0], sizes[1]) : qMin(sizes[0], sizes[1]);
        const int total = sizes[0] + sizes[1];
        splitNav->setSizes(left ? QList<int>{nav, total - nav} : QList<int>{total - nav, nav});
    }
    if (visible)
        setUpdatesEnabled(true);
}

void TfraModuleList::DataMove(int icount) {
    if (!fraList)
        return;
    // Steps through displayed rows; nothing happens with no focused row or when the step would
    // leave the list.
    const int target = fraList->focusedRow() + icount;
    if (fraList->focusedRow() < 0 || target < 0 || target >= fraList->rows().rowCount())
        return;
    fraList->setFocusedRow(target);
}

QStringList TfraModuleList::ModuleListCheckedIDs(bool quote) const {
    return fraList ? fraList->CheckedIDs(quote) : QStringList();
}

QStringList TfraModuleList::ExportItems(int range) const {
    if (!fraList)
        return {};
    // Range 1 exports the ticked questions; any other value exports every displayed one.
    return range == 1 ? fraList->CheckedIDs(false) : fraList->ShownIDs();
}

void TfraModuleList::actList_SaveExecute() {
    postPendingEdit();
}

void TfraModuleList::postPendingEdit() {
    if (fraList)
        fraList->postPendingEdit();
}

void TfraModuleList::actList_SelectExecute() {
    if (!fraList)
        return;
    // Ticks or unticks the row of the dataset's current record; the row is found by TiMuID in the
    // source model, so a row hidden by a filter still counts.
    Query& q = fraList->query();
    if (!q.active() || q.isEmpty() || q.recNo() < 0)
        return;
    const QString id = q.text(QStringLiteral("TiMuID"));
    TiMuListModel& model = fraList->model();
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, TiMuListModel::colTiMuID).data().toString() == id) {
            const QModelIndex tick = model.index(r, TiMuListModel::colSel);
            const bool ticked = tick.data(Qt::EditRole).toBool(); // null counts as unticked
            // Only the first row with that ID is toggled.
            model.setData(tick, !ticked, Qt::EditRole);
            return;
        }
    }
}

void TfraModuleList::actBatch_EditExecute(int tag) {
    if (!fraList || !fraNav)
        return;
    // The header icon is read before any reload, so keepListState restores it as it was.
    const int headerIcon = fraList->checkHeaderIcon();
    const QStringList ids = ModuleListCheckedIDs(false);
    if (ids.isEmpty()) {
        ShowWarning(QStringLiteral("请选择要进行处理的行！"));
        return;
    }
    PopupGuard popup(*this);
    // The edit is posted after the ticked IDs are read and before any change is made.
    fraList->postPendingEdit();
    switch (tag) {
    case 0:
        if (OnBatchProcess)
            OnBatchProcess(ids);
        break;
    case 1:
        if (AskYesNo(QStringLiteral("确认要删除所选记录吗？"))) {
            // Deletion reloads only the questions and does not restore ticks.
            dmMain->notebook.remove(ids).value();
            fraNav->GetTiMuData();
        }
        break;
    case 2: {
        // The destination comes from OnChooseMuLu when set, otherwise from the save-destination
        // dialog; an empty ID means the choice was cancelled.
        const QString jieGouID = OnChooseMuLu ? OnChooseMuLu() : SelectSaveDestination(this);
        if (!jieGouID.isEmpty())
            RefreshAfterBatch([&] { dmMain->notebook.move(ids, jieGouID).value(); }, Reload::Full,
                              headerIcon);
        break;
    }
    case 3:
    case 4:
        // Case 3 raises the level by 1, case 4 lowers it by 1.
        RefreshAfterBatch([&] { dmMain->notebook.changeLevel(ids, tag == 3 ? 1 : -1).value(); },
                          Reload::Questions, headerIcon);
        break;
    case 5: {
        TfrmBatch_ChangeProperties dialog(this);
        if (dialog.exec() == QDialog::Accepted) {
            const SqlStatement assignments = dialog.updateSQLContent();
            // A dialog that yields no assignments changes nothing.
            if (!assignments.isEmpty())
                RefreshAfterBatch([&] { dmMain->notebook.changeProperties(ids, assignments).value(); },
                                  Reload::Questions, headerIcon);
        }
        break;
    }
    case 6: {
        // Plans made or renamed in the dialog reload the list; the plan page keeps its ticks.
        QString jiHuaID;
        fraNav->KeepPlanTicks([&] { jiHuaID = ChoosePlan(this); });
        if (jiHuaID.isEmpty())
            break;
        dmMain->notebook.addToPlan(jiHuaID, ids).value();
        // Reloads the plan dataset positioned on the chosen plan, then the navigation pane shows
        // only that plan.
        ReloadAt(dmMain->qryJiHua, QStringLiteral("JiHuaID"), jiHuaID);
        fraNav->ShowOnlyPlan(jiHuaID);
        break;
    }
    case 7:
        if (AskYesNo(QStringLiteral("确认要重置所选题目的复习进度吗？")))
            RefreshAfterBatch([&ids] { dmMain->notebook.resetReview(ids).value(); }, Reload::Questions,
                              headerIcon);
        break;
    default:
        break;
    }
}

void TfraModuleList::RefreshAfterBatch(const std::function<void()>& change, Reload reload, int headerIcon) {
    // The change runs first; if it throws, the exception leaves before any reload.
    change();
    keepListState(
        [this, reload] {
            // Reload::Questions reloads only the question list; any other value reloads the
            // categories.
            if (reload == Reload::Questions)
                fraNav->GetTiMuData();
            else
                fraNav->GetFenLeiData();
        },
        headerIcon);
}

void TfraModuleList::keepListState(const std::function<void()>& reload, int headerIcon) {
    // Ticks and the current question's ID are captured before the reload, which replaces the rows.
    const QStringList ticks = ModuleListCheckedIDs(false);
    Query& q = fraList->query();
    const QString current =
        q.active() && !q.isEmpty() && q.recNo() >= 0 ? q.text(QStringLiteral("TiMuID")) : QString();
    reload();
    // After the reload the dataset is moved back to the saved question; IDs no longer present are
    // simply not found.
    if (!current.isEmpty() && q.active())
        q.locate(QStringLiteral("TiMuID"), current);
    if (!ticks.isEmpty())
        SetChecks(fraList->model(), TiMuListModel::colSel, true, TiMuListModel::colTiMuID, &ticks);
    fraList->setCheckHeaderIcon(headerIcon);
}

void TfraModuleList::PrepareOnOpen() {
    const TIniOptions& o = IniOptions();
    // The saved hand side is applied before anything is loaded.
    ChangeNavPosition(o.ParamLeftHand);
    {
        // Signals are blocked so setting the box does not run its toggled slot, which would move
        // the pane a second time and write the option back.
        const QSignalBlocker blocker(barItemLeftHand);
        barItemLeftHand->setChecked(o.ParamLeftHand);
    }
    setAllFenLei(o.ParamAllFenLei);
    ReloadFenLei();
    RefreshPreview();
    // Set last; while the list is still hidden the height is queued until it is shown.
    setListHeight(o.FraListListHeight);
}

bool TfraModuleList::isBianHaoPageActive() const {
    return fraNav && fraNav->CurrentMode() == NavMode::BianHao;
}

QPushButton* TfraModuleList::btnFind() const {
    return fraNav ? fraNav->btnFind : nullptr;
}

QPushButton* TfraModuleList::btnClear() const {
    return fraNav ? fraNav->btnClear : nullptr;
}

void TfraModuleList::setLeftHand(bool left) {
    // setChecked runs the toggled slot only when the state changes; the direct call places the
    // pane even when the box already had this state.
    barItemLeftHand->setChecked(left);
    ChangeNavPosition(left);
}

bool TfraModuleList::leftHand() const {
    return m_navLeft;
}

void TfraModuleList::setAllFenLei(bool all) {
    if (!fraNav)
        return;
    // Set without the box's reload: the caller loads the categories next.
    const QSignalBlocker blocker(fraNav->chkAllFenLei);
    fraNav->chkAllFenLei->setChecked(all);
    IniOptions().ParamAllFenLei = all;
}

void TfraModuleList::ReloadFenLei() {
    // Navigation is reattached before reloading so the handlers are live for the reload; fraList
    // exists whenever fraNav does, as both are made in InitModuleLayout.
    AttachNavigation();
    if (fraNav)
        keepListState([this] { fraNav->GetFenLeiData(); }, fraList->checkHeaderIcon());
}

void TfraModuleList::RefreshPreview() {
    if (fraList)
        fraList->PreviewTiMu();
}

void TfraModuleList::setListHeight(int height) {
    if (fraList)
        fraList->setListHeight(height);
}

int TfraModuleList::listHeight() const {
    return fraList ? fraList->listHeight() : 0;
}

void TfraModuleList::DetachNavigation() {
    // The flag keeps detach and attach paired, so the list's counter is raised at most once per
    // detach.
    if (!fraNav || m_navDetached)
        return;
    m_navDetached = true;
    // Edits are written before the handlers go quiet.
    fraList->postPendingEdit();
    fraNav->DetachHandlers();
    fraList->DetachFocusedRecordHandler();
}

void TfraModuleList::AttachNavigation() {
    // Undoes DetachNavigation only when it is in force.
    if (!fraNav || !m_navDetached)
        return;
    m_navDetached = false;
    fraNav->AttachHandlers();
    fraList->AttachFocusedRecordHandler();
}
