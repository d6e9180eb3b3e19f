/*
 * Shows the navigation panel beside the question list: six tab pages choose the list's rows. They
 * are a directory tree for the current category, ticked plans, ticked categories, typed numbers, a
 * custom search, and today's due questions. Changes run down one chain: GetFenLeiData reloads the
 * categories and calls GetMuLuData, which reloads the tree and calls GetTiMuData, which turns
 * CurrentSelection into a NavQuery statement and reopens the list's query. Counters
 * (m_fenLeiDetached, m_treeDetached, m_gridDetached), raised by a Detached guard or
 * DetachHandlers, mute the view handlers while the code itself moves rows, reloads or ticks.
 * Dialogs run inside a Popup guard, and changes are written through the data module's notebook and
 * then reloaded.
 */
#include "library/TfraNav.h"

#include "core/ColumnFilterProxy.h"
#include "core/DataAccess.h"
#include "core/DirectoryTreeModel.h"
#include "core/Query.h"
#include "core/QueryTableModel.h"
#include "core/ReviewStore.h"
#include "core/SmallImages.h"
#include "core/TIniOptions.h"
#include "library/MuLuTreeProxy.h"
#include "library/TfraList.h"
#include "library/TfrmJiHuaMgr.h"
#include "library/TfrmMergeFenLei.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"
#include "ui/TfrmMyInputBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Detaches a handler for the life of the guard (handlers test their counter).
class Detached {
public:
    // The counter is held by reference and guards nest: two live guards leave it at 2, and
    // handlers act only once it is back to 0.
    explicit Detached(int& counter) : m_counter(counter) { ++m_counter; }
    ~Detached() { --m_counter; }
    Detached(const Detached&) = delete;
    Detached& operator=(const Detached&) = delete;

private:
    int& m_counter;
};

// The panel's dialogs run between the popup events, also when an error ends them.
class Popup {
public:
    // Each of the two events is raised only when it is set. The destructor also runs when the
    // dialog throws, so OnPopupEnd still follows OnPopupStart.
    explicit Popup(TfraNav& nav) : m_nav(nav) {
        if (m_nav.OnPopupStart)
            m_nav.OnPopupStart();
    }
    ~Popup() {
        if (m_nav.OnPopupEnd)
            m_nav.OnPopupEnd();
    }
    Popup(const Popup&) = delete;
    Popup& operator=(const Popup&) = delete;

private:
    TfraNav& m_nav;
};

// The constructor's initialiser list calls this, so a panel cannot be built before dmMain exists.
TdmMain& dm() {
    if (!dmMain)
        throw std::logic_error("the navigation panel needs the data module");
    return *dmMain;
}

// CurrentMode reads the Tag property to tell which NavMode the visible page stands for.
QWidget* page(const QString& name, int tag) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setProperty("Tag", tag);
    return w;
}

QFrame* separator(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// moveSection moves only the visual position: the check column shows first, while its model column
// index stays the same for setData and the header clicks. Ticks change through the model, since
// the grid itself allows no editing.
QTableView* checkGrid(QWidget* parent, QueryTableModel* model, int checkColumn, const QString& name) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->moveSection(checkColumn, 0);
    grid->setColumnWidth(checkColumn, 30);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}
} // namespace

// The members are references to the data module's queries. m_module is the list's own query, so
// reopening it here reloads the question list.
TfraNav::TfraNav(TfraList& list, QWidget* parent)
    : QWidget(parent), m_list(list), m_fenLei(dm().qryFenLei), m_muLu(dm().qryJieGou), m_jiHua(dm().qryJiHua),
      m_module(list.query()) {
    setObjectName(QStringLiteral("fraNav"));
    // Column 0 is the category ID, which lookupValue and setLookupValue read; column 1 is the name
    // the boxes show. The check column comes after them.
    m_fenLeiModel = new QueryTableModel(m_fenLei, this);
    m_fenLeiModel->setFields({QStringLiteral("FenLeiID"), QStringLiteral("MingCheng")});
    m_fenLeiModel->setHeaderData(1, Qt::Horizontal, QStringLiteral("分类名称"));
    m_fenLeiModel->addCheckColumn();
    m_jiHuaModel = new QueryTableModel(m_jiHua, this);
    m_jiHuaModel->setFields({QStringLiteral("JiHuaID"), QStringLiteral("MingCheng"), QStringLiteral("RiQi"),
                             QStringLiteral("IDS")});
    m_jiHuaModel->setHeaderData(1, Qt::Horizontal, QStringLiteral("计划名称"));
    m_jiHuaModel->addCheckColumn();
    // The tree links each JIEGOUID row to its parent through PID; the fourth argument is the
    // parent value of the top level.
    m_muLuModel = new DirectoryTreeModel(m_muLu, QStringLiteral("JIEGOUID"), QStringLiteral("PID"),
                                         QStringLiteral("-1"), this);
    m_muLuModel->setFields({QStringLiteral("JIEGOU"), QStringLiteral("JIEGOUID"), QStringLiteral("PID"),
                            QStringLiteral("FenLeiID"), QStringLiteral("BeiZhu")});
    m_muLuProxy = new MuLuTreeProxy(this);
    m_muLuProxy->setSourceModel(m_muLuModel);
    // Both come from the tree's editor and drop handling, inside Qt's event handling.
    m_muLuProxy->onRename = [this](const QString& key, const QString& name) {
        // renamed stays false unless renameMuLu runs to its end and returns true; the returned
        // flag is what the proxy receives.
        bool renamed = false;
        RunAction([&] { renamed = renameMuLu(key, name); });
        return renamed;
    };
    m_muLuProxy->onReparent = [this](const QString& key, const QString& parentKey) {
        bool moved = false;
        RunAction([&] { moved = reparentMuLu(key, parentKey); });
        return moved;
    };

    pcNav = new QTabWidget(this);
    pcNav->setObjectName(QStringLiteral("pcNav"));
    pcNav->setTabPosition(QTabWidget::South);
    pcNav->setMovable(true);
    // Narrow sides keep the short tabs within the narrowest panel, without scrolling.
    pcNav->setStyleSheet(
        QStringLiteral("QTabBar::tab { min-height: 28px; min-width: 26px; padding: 5px 2px; }"));
    // CurrentMode turns these tags into NavMode. The first five follow the tab order, and the due
    // page takes its tag from the enum.
    tsMuLu = page(QStringLiteral("tsMuLu"), 0);
    tsJiHua = page(QStringLiteral("tsJiHua"), 1);
    tsFenLei = page(QStringLiteral("tsFenLei"), 2);
    tsBianHao = page(QStringLiteral("tsBianHao"), 3);
    tsCustomFind = page(QStringLiteral("tsCustomFind"), 4);
    tsDue = page(QStringLiteral("tsDue"), int(NavMode::Due));
    pcNav->addTab(tsMuLu, QStringLiteral("目录"));
    pcNav->addTab(tsJiHua, QStringLiteral("计划"));
    pcNav->addTab(tsFenLei, QStringLiteral("分类"));
    pcNav->addTab(tsBianHao, QStringLiteral("编号"));
    pcNav->addTab(tsCustomFind, QStringLiteral("查找"));
    // Two characters like the other tabs, so that the six fit the narrow panel; the page names it.
    pcNav->setTabToolTip(pcNav->addTab(tsDue, QStringLiteral("到期")), QStringLiteral("今日到期"));

    actFenLei_Rename = new QAction(QStringLiteral("重命名分类"), this);
    actFenLei_Rename->setData(0);
    actFenLei_Del = new QAction(QStringLiteral("删除当前分类"), this);
    actFenLei_Del->setData(1);
    actFenLei_Merge = new QAction(QStringLiteral("合并"), this);
    actMuLu_Rename = new QAction(QStringLiteral("重命名目录"), this);
    actMuLu_Del = new QAction(QStringLiteral("删除当前目录"), this);
    // The object names let these actions be found by name.
    for (auto [action, name] : {std::pair{actFenLei_Rename, "actFenLei_Rename"},
                                {actFenLei_Del, "actFenLei_Del"},
                                {actFenLei_Merge, "actFenLei_Merge"},
                                {actMuLu_Rename, "actMuLu_Rename"},
                                {actMuLu_Del, "actMuLu_Del"}})
        action->setObjectName(QString::fromLatin1(name));
    pmFenLei = new QMenu(this);
    pmFenLei->addAction(actFenLei_Rename);
    pmFenLei->addSeparator();
    pmFenLei->addAction(actFenLei_Del);
    pmMuLu = new QMenu(this);
    pmMuLu->addAction(actMuLu_Rename);
    pmMuLu->addSeparator();
    pmMuLu->addAction(actMuLu_Del);

    buildMuLuPage();
    buildJiHuaPage();
    buildFenLeiPage();
    buildBianHaoPage();
    buildCustomFindPage();
    buildDuePage();

    // Rename and delete share one method, told apart by the tag 0 or 1.
    connect(actFenLei_Rename, &QAction::triggered, this, Guarded([this] { actFenLei_RenameExecute(0); }));
    connect(actFenLei_Del, &QAction::triggered, this, Guarded([this] { actFenLei_RenameExecute(1); }));
    connect(actFenLei_Merge, &QAction::triggered, this, Guarded(this, &TfraNav::actFenLei_MergeExecute));
    connect(actMuLu_Rename, &QAction::triggered, this, Guarded(this, &TfraNav::actMuLu_RenameExecute));
    connect(actMuLu_Del, &QAction::triggered, this, Guarded(this, &TfraNav::actMuLu_DelExecute));
    // Switching pages reloads the list in the new page's mode.
    connect(pcNav, &QTabWidget::currentChanged, this, Guarded([this] { GetTiMuData(); }));
}

TfraNav::~TfraNav() = default;

void TfraNav::buildMuLuPage() {
    // The box shows the name column while its value is read from column 0 through lookupValue.
    lookupFenLei = new QComboBox(tsMuLu);
    lookupFenLei->setObjectName(QStringLiteral("lookupFenLei"));
    lookupFenLei->setModel(m_fenLeiModel);
    lookupFenLei->setModelColumn(1);
    lookupFenLei->setContextMenuPolicy(Qt::CustomContextMenu);
    // The whole name, never clipped: "高一上学期数学" and "高一下学期数学" differ only inside.
    lookupFenLei->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    chkAllFenLei = new QCheckBox(QStringLiteral("全部"), tsMuLu);
    chkAllFenLei->setObjectName(QStringLiteral("chkAllFenLei"));
    btnMergeFenLei = new QPushButton(QStringLiteral("合并"), tsMuLu);
    btnMergeFenLei->setObjectName(QStringLiteral("btnMergeFenLei"));
    btnEdtFindMuLu = new QLineEdit(tsMuLu);
    btnEdtFindMuLu->setObjectName(QStringLiteral("btnEdtFindMuLu"));
    btnEdtFindMuLuClear = btnEdtFindMuLu->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton),
                                                    QLineEdit::TrailingPosition);
    btnEdtFindMuLuClear->setToolTip(QStringLiteral("清空"));
    btnEdtFindMuLuFind = btnEdtFindMuLu->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                   QLineEdit::TrailingPosition);
    btnEdtFindMuLuFind->setToolTip(QStringLiteral("查找"));
    treeLstMuLu = new QTreeView(tsMuLu);
    treeLstMuLu->setObjectName(QStringLiteral("treeLstMuLu"));
    treeLstMuLu->setModel(m_muLuProxy);
    treeLstMuLu->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeLstMuLu->setEditTriggers(QAbstractItemView::EditKeyPressed);
    treeLstMuLu->setDragEnabled(true);
    treeLstMuLu->setAcceptDrops(true);
    treeLstMuLu->setDragDropMode(QAbstractItemView::DragDrop);
    treeLstMuLu->setContextMenuPolicy(Qt::CustomContextMenu);
    for (int c = 1; c < m_muLuModel->columnCount(); ++c)
        treeLstMuLu->setColumnHidden(c, true);

    // The category box has a row of its own: beside the two buttons a narrow panel clips the name.
    auto* top = new QHBoxLayout;
    top->addWidget(chkAllFenLei);
    top->addWidget(btnMergeFenLei);
    top->addStretch(1);
    auto* find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("检索目录"), tsMuLu));
    find->addWidget(btnEdtFindMuLu, 1);
    auto* layout = new QVBoxLayout(tsMuLu);
    layout->addWidget(lookupFenLei);
    layout->addLayout(top);
    layout->addLayout(find);
    layout->addWidget(treeLstMuLu, 1);

    // Programmatic index changes during a reload or a rename come while m_fenLeiDetached is
    // raised, and reload nothing.
    connect(lookupFenLei, &QComboBox::currentIndexChanged, this, Guarded([this] {
                if (!m_fenLeiDetached)
                    lookupFenLeiPropertiesEditValueChanged();
            }));
    connect(lookupFenLei, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmFenLei->popup(lookupFenLei->mapToGlobal(at)); });
    // Saving the option first matters: GetFenLeiData builds its statement from the options, then
    // reloads the tree and the list.
    connect(chkAllFenLei, &QCheckBox::toggled, this, Guarded([this](bool all) {
                IniOptions().ParamAllFenLei = all;
                GetFenLeiData();
            }));
    connect(btnMergeFenLei, &QPushButton::clicked, actFenLei_Merge, &QAction::trigger);
    connect(btnEdtFindMuLuClear, &QAction::triggered, btnEdtFindMuLu, &QLineEdit::clear);
    connect(btnEdtFindMuLuFind, &QAction::triggered, this, Guarded(this, &TfraNav::FindMuLu));
    connect(btnEdtFindMuLu, &QLineEdit::returnPressed, this, Guarded(this, &TfraNav::FindMuLu));
    // A new search text starts again from the top of the tree on the next FindMuLu.
    connect(btnEdtFindMuLu, &QLineEdit::textChanged, this, [this] { finding = false; });
    // Focus moves made while m_treeDetached is raised (reloads, renames, moves) leave the list
    // alone.
    connect(treeLstMuLu->selectionModel(), &QItemSelectionModel::currentChanged, this,
            Guarded([this](const QModelIndex& current) {
                if (!m_treeDetached)
                    treeLstMuLuFocusedNodeChanged(current);
            }));
    connect(treeLstMuLu->selectionModel(), &QItemSelectionModel::selectionChanged, this, Guarded([this] {
                if (!m_treeDetached)
                    treeLstMuLuSelectionChanged();
            }));
    connect(treeLstMuLu, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmMuLu->popup(treeLstMuLu->viewport()->mapToGlobal(at)); });
}

void TfraNav::buildJiHuaPage() {
    btnJiHua_New = new QPushButton(QStringLiteral("新建"), tsJiHua);
    btnJiHua_Del = new QPushButton(QStringLiteral("删除"), tsJiHua);
    btnJiHua_Rename = new QPushButton(QStringLiteral("重命名"), tsJiHua);
    tbViewJiHua = checkGrid(tsJiHua, m_jiHuaModel, grdColSel_JiHua, QStringLiteral("tbViewJiHua"));
    // Only the plan name and the check column stay visible; the ID, date and IDS columns remain
    // readable from the model.
    for (int hidden : {0, 2, 3})
        tbViewJiHua->setColumnHidden(hidden, true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnJiHua_New);
    buttons->addWidget(btnJiHua_Del);
    buttons->addWidget(btnJiHua_Rename);
    auto* layout = new QVBoxLayout(tsJiHua);
    layout->addLayout(buttons);
    layout->addWidget(tbViewJiHua, 1);

    connect(btnJiHua_New, &QPushButton::clicked, this, Guarded(this, &TfraNav::btnJiHua_NewClick));
    connect(btnJiHua_Del, &QPushButton::clicked, this, Guarded(this, &TfraNav::btnJiHua_DelClick));
    connect(btnJiHua_Rename, &QPushButton::clicked, this, Guarded(this, &TfraNav::btnJiHua_RenameClick));
    connect(m_jiHuaModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) {
                checkTicked(*m_jiHuaModel, grdColSel_JiHua, tl, br);
            });
    connect(tbViewJiHua->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this] { gridSelectionChanged(*tbViewJiHua, *m_jiHuaModel, grdColSel_JiHua); }));
    // Only a click on the check column's header ticks or unticks all rows.
    connect(tbViewJiHua->horizontalHeader(), &QHeaderView::sectionClicked, this, Guarded([this](int section) {
                if (section == grdColSel_JiHua)
                    headerToggled(*m_jiHuaModel, grdColSel_JiHua);
            }));
    // The grid's focused row is the plan dataset's current row.
    connect(tbViewJiHua->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this](const QModelIndex& current) {
                // Each side compares before it sets, so moving the grid and moving the query do
                // not call each other back and forth.
                if (current.isValid() && m_jiHua.active() && current.row() != m_jiHua.recNo())
                    m_jiHua.setRecNo(current.row());
            }));
    // A row of -1 (no current record) is ignored. NoUpdate moves the current index without
    // touching the selection, so gridSelectionChanged does not fire.
    connect(&m_jiHua, &Query::scrolled, this, [this](int row) {
        if (row >= 0 && tbViewJiHua->currentIndex().row() != row)
            tbViewJiHua->selectionModel()->setCurrentIndex(m_jiHuaModel->index(row, 1),
                                                           QItemSelectionModel::NoUpdate);
    });
}

void TfraNav::buildFenLeiPage() {
    tbViewFenLei = checkGrid(tsFenLei, m_fenLeiModel, grdColSel_FenLei, QStringLiteral("tbViewFenLei"));
    // Hides the ID column, leaving the name and the check column.
    tbViewFenLei->setColumnHidden(0, true);
    auto* layout = new QVBoxLayout(tsFenLei);
    layout->addWidget(tbViewFenLei);
    connect(m_fenLeiModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& tl, const QModelIndex& br) {
                checkTicked(*m_fenLeiModel, grdColSel_FenLei, tl, br);
            });
    connect(tbViewFenLei->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this] { gridSelectionChanged(*tbViewFenLei, *m_fenLeiModel, grdColSel_FenLei); }));
    connect(tbViewFenLei->horizontalHeader(), &QHeaderView::sectionClicked, this,
            Guarded([this](int section) {
                if (section == grdColSel_FenLei)
                    headerToggled(*m_fenLeiModel, grdColSel_FenLei);
            }));
}

void TfraNav::buildBianHaoPage() {
    btnFind = new QPushButton(QStringLiteral("检索(Ctrl+F)"), tsBianHao);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnClear = new QPushButton(QStringLiteral("清空(Ctrl+D)"), tsBianHao);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    mmoBianHao = new QPlainTextEdit(tsBianHao);
    mmoBianHao->setObjectName(QStringLiteral("mmoBianHao"));
    mmoBianHao->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnFind);
    buttons->addWidget(btnClear);
    auto* layout = new QVBoxLayout(tsBianHao);
    layout->addLayout(buttons);
    layout->addWidget(mmoBianHao, 1);
    // 检索 reloads the list in the current mode, which is the number page's own while it is shown.
    connect(btnFind, &QPushButton::clicked, this, Guarded(this, &TfraNav::GetTiMuData));
    connect(btnClear, &QPushButton::clicked, mmoBianHao, &QPlainTextEdit::clear);
    // CRLF is replaced before LF, so "12\r\n13\n14" is stored as "12 13 14" with single spaces.
    connect(mmoBianHao, &QPlainTextEdit::textChanged, this, Guarded([this] {
                QString text = mmoBianHao->toPlainText();
                text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                text.replace(u'\n', u' ');
                IniOptions().ConstTempStr1 = text;
            }));
}

void TfraNav::buildCustomFindPage() {
    QWidget* p = tsCustomFind;
    lbl1 = new QLabel(QStringLiteral("请勾选设置检索条件："), p);
    chkLevel = new QCheckBox(QStringLiteral("层级"), p);
    cbbSearchSym = new QComboBox(p);
    cbbSearchSym->addItems({QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<")});
    spinEdtLevel = new QSpinBox(p);
    // The level spin box accepts negative levels down to minus one million.
    spinEdtLevel->setRange(-1000000, 1000000);
    spinEdtLevel->setValue(1);
    chkDescription = new QCheckBox(QStringLiteral("关 键 字"), p);
    txtEdtDescription = new QLineEdit(p);
    chkChuCuoYY = new QCheckBox(QStringLiteral("出错原因"), p);
    cbbChuCuoYY = new QComboBox(p);
    cbbChuCuoYY->setModel(&dm().cbbItemYuanYin);
    // Index -1 leaves the reason and type boxes empty, so their text is empty until one is picked.
    cbbChuCuoYY->setCurrentIndex(-1);
    chkTiXing = new QCheckBox(QStringLiteral("题    型"), p);
    cbbTiXing = new QComboBox(p);
    cbbTiXing->setModel(&dm().cbbItemTiXing);
    cbbTiXing->setCurrentIndex(-1);
    lookupCbbRange = new QComboBox(p);
    lookupCbbRange->setObjectName(QStringLiteral("lookupCbbRange"));
    // The range box shares the category model with lookupFenLei and is kept in step with it by ID.
    lookupCbbRange->setModel(m_fenLeiModel);
    lookupCbbRange->setModelColumn(1);
    lookupCbbRange->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnOK = new QPushButton(QStringLiteral("检索"), p);

    auto* grid = new QGridLayout(p);
    int r = 0;
    grid->addWidget(lbl1, r++, 0, 1, 3);
    grid->addWidget(separator(p), r++, 0, 1, 3);
    grid->addWidget(chkLevel, r, 0);
    grid->addWidget(cbbSearchSym, r, 1);
    grid->addWidget(spinEdtLevel, r++, 2);
    grid->addWidget(separator(p), r++, 0, 1, 3);
    grid->addWidget(chkDescription, r, 0);
    grid->addWidget(txtEdtDescription, r++, 1, 1, 2);
    grid->addWidget(separator(p), r++, 0, 1, 3);
    grid->addWidget(chkChuCuoYY, r, 0);
    grid->addWidget(cbbChuCuoYY, r++, 1, 1, 2);
    grid->addWidget(separator(p), r++, 0, 1, 3);
    grid->addWidget(chkTiXing, r, 0);
    grid->addWidget(cbbTiXing, r++, 1, 1, 2);
    grid->addWidget(separator(p), r++, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("分类："), p), r, 0);
    grid->addWidget(lookupCbbRange, r++, 1, 1, 2);
    grid->addWidget(separator(p), r++, 0, 1, 3);
    grid->addWidget(btnOK, r++, 0, 1, 3);
    // The stretch below the last row keeps the conditions packed at the top of the page.
    grid->setRowStretch(r, 1);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TfraNav::GetTiMuData));
}

void TfraNav::buildDuePage() {
    auto* title = new QLabel(QStringLiteral("今日到期"), tsDue);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* note = new QLabel(
        QStringLiteral("列出今天到期、需要复习的题目；新题目不在列表中，复习时按每天的新题数加入。"), tsDue);
    note->setWordWrap(true);
    // GetTiMuData fills this label each time the list reloads while the due page is current.
    lblDueCounts = new QLabel(tsDue);
    lblDueCounts->setObjectName(QStringLiteral("lblDueCounts"));
    auto* layout = new QVBoxLayout(tsDue);
    layout->addWidget(title);
    layout->addWidget(lblDueCounts);
    layout->addWidget(note);
    layout->addStretch(1);
}

void TfraNav::Initlayout() {
    // Starts on the directory page. The layout is created here, so this runs once, after the pages
    // are built.
    pcNav->setCurrentWidget(tsMuLu);
    treeLstMuLu->setHeaderHidden(true);
    mmoBianHao->clear();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcNav);
    // Any change to the category list refits both boxes; the direct call fits them to the rows
    // already loaded.
    connect(m_fenLeiModel, &QAbstractItemModel::modelReset, this, &TfraNav::fitCategoryBoxes);
    connect(m_fenLeiModel, &QAbstractItemModel::layoutChanged, this, &TfraNav::fitCategoryBoxes);
    connect(m_fenLeiModel, &QAbstractItemModel::rowsInserted, this, &TfraNav::fitCategoryBoxes);
    connect(m_fenLeiModel, &QAbstractItemModel::dataChanged, this, &TfraNav::fitCategoryBoxes);
    fitCategoryBoxes();
}

// Categories differ late in their names ("高二下学期数学（人教版必修一）", "…必修二）"): both boxes, closed
// and open, and with them the panel, are as wide as the longest name. The popup's items are menu
// items with margins of their own, which the box's own width does not allow for.
void TfraNav::fitCategoryBoxes() {
    // The panel never gets narrower than 220 pixels, even with short names.
    constexpr int narrowest = 220;
    for (QComboBox* box : {lookupFenLei, lookupCbbRange}) {
        const QFontMetrics names(box->view()->font());
        int widest = 0;
        for (int r = 0; r < m_fenLeiModel->rowCount(); ++r)
            widest =
                qMax(widest,
                     names.horizontalAdvance(m_fenLeiModel->index(r, box->modelColumn()).data().toString()));
        QStyleOptionComboBox closed;
        closed.initFrom(box);
        // A wide trial frame gives the room the style keeps outside the text field. For example,
        // if the field is 970 of 1000 pixels and the longest name 120, the box needs at least 120
        // + 30 + 2 = 152.
        closed.rect.setWidth(1000);
        closed.subControls = QStyle::SC_All;
        const int field =
            box->style()
                ->subControlRect(QStyle::CC_ComboBox, &closed, QStyle::SC_ComboBoxEditField, box)
                .width();
        box->setMinimumWidth(widest + closed.rect.width() - field + 2);
        box->parentWidget()->updateGeometry(); // its page may be hidden: its size is cached
        // Measures one popup item of the longest name as the style sizes it; what exceeds the
        // name's width is the item's margins.
        QStyleOptionMenuItem item;
        item.initFrom(box->view());
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.maxIconWidth = box->iconSize().width() + 4; // as the popup draws its items
        const int margins =
            box->style()
                ->sizeFromContents(QStyle::CT_MenuItem, &item, QSize(widest, names.height()), box)
                .width() -
            widest;
        // A scroll bar appears only when the rows exceed what the popup shows at once, so only
        // then is its width added.
        const int scrollBar = m_fenLeiModel->rowCount() > box->maxVisibleItems()
                                  ? box->view()->verticalScrollBar()->sizeHint().width()
                                  : 0;
        // At least two average characters of margin, plus the view's frame on both sides.
        box->view()->setMinimumWidth(widest + qMax(margins, 2 * names.averageCharWidth()) + scrollBar +
                                     2 * box->view()->frameWidth());
    }
    // The panel's narrowest width grows with the boxes (the splitter honours an explicit minimum
    // over what the layout needs).
    pcNav->updateGeometry();
    setMinimumWidth(0);
    // The larger of 220 and what the layout now needs, including the widened boxes.
    setMinimumWidth(qMax(narrowest, minimumSizeHint().width()));
}

QString TfraNav::lookupValue(const QComboBox* lookup) const {
    const int row = lookup->currentIndex();
    // An empty ID when the box shows no row (index -1).
    return row < 0 ? QString() : m_fenLeiModel->index(row, 0).data().toString();
}

void TfraNav::setLookupValue(QComboBox* lookup, const QString& fenLeiID) {
    // Picks the first row with that ID. An unknown ID leaves the box where it was.
    for (int r = 0; r < m_fenLeiModel->rowCount(); ++r)
        if (m_fenLeiModel->index(r, 0).data().toString() == fenLeiID) {
            lookup->setCurrentIndex(r);
            return;
        }
}

// --- loading chain ---

void TfraNav::GetFenLeiData() {
    const TIniOptions& o = IniOptions();
    // The statement covers all categories or only the current grade and semester, as the 全部 option
    // says.
    const SqlStatement statement = NavQuery::FenLeiList(o.ParamAllFenLei, o.ConstCurNianJi, o.ConstCurXueQi);
    // The guard lasts to the end of the function, so it covers the directory and list reloads that
    // follow.
    Detached detached(m_fenLeiDetached);
    ReopenQuery(m_fenLei, statement.sql, statement.params);
    // When the saved category is still listed, both boxes show it by ID rather than by row.
    if (m_fenLei.locate(QStringLiteral("FenLeiID"), o.ConstCurFenLeiID)) {
        setLookupValue(lookupFenLei, o.ConstCurFenLeiID);
        setLookupValue(lookupCbbRange, o.ConstCurFenLeiID);
    } else {
        // The reloaded list would otherwise offer its first row as if it had been picked.
        lookupFenLei->setCurrentIndex(-1);
        lookupCbbRange->setCurrentIndex(-1);
    }
    GetMuLuData();
}

// Reloads the current category's directories and makes the saved directory, or else the first one,
// the current row.
void TfraNav::GetMuLuData() {
    const TIniOptions& o = IniOptions();
    const SqlStatement statement = NavQuery::MuLuList(o.ConstCurFenLeiID);
    Detached detached(m_treeDetached);
    // Updates stay off while the dataset refills and are turned back on before any error passes
    // on.
    treeLstMuLu->setUpdatesEnabled(false);
    try {
        ReopenQuery(m_muLu, statement.sql, statement.params);
        if (!m_muLu.locate(QStringLiteral("JieGouID"), o.ConstCurMuLuID))
            m_muLu.first();
    } catch (...) {
        treeLstMuLu->setUpdatesEnabled(true);
        throw;
    }
    treeLstMuLu->setUpdatesEnabled(true);
    treeLstMuLu->expandAll();
    // Focus and selection move while m_treeDetached is raised, so no handler reloads the list
    // here.
    focusMuLuRecord();
    // The next selection change is compared with this count.
    m_lastMuLuSelection = int(treeLstMuLu->selectionModel()->selectedRows().size());
    // The one reload of the list for this chain.
    GetTiMuData();
}

void TfraNav::focusMuLuRecord() {
    // Nothing to show when the directories are closed or empty. A key missing from the tree gives
    // an invalid node and changes nothing.
    if (!m_muLu.active() || m_muLu.recNo() < 0)
        return;
    const QModelIndex node =
        m_muLuProxy->mapFromSource(m_muLuModel->indexOfKey(m_muLu.text(QStringLiteral("JieGouID"))));
    if (node.isValid())
        treeLstMuLu->selectionModel()->setCurrentIndex(node, QItemSelectionModel::ClearAndSelect);
}

NavMode TfraNav::CurrentMode() const {
    const QWidget* active = pcNav->currentWidget();
    // With no page current, the mode is the one with tag 0, the directory page.
    return NavMode(active ? active->property("Tag").toInt() : 0);
}

NavSearch TfraNav::CurrentSearch() const {
    NavSearch f;
    f.level = chkLevel->isChecked();
    f.sym = cbbSearchSym->currentText();
    f.levelValue = spinEdtLevel->value();
    f.description = chkDescription->isChecked();
    f.descriptionText = txtEdtDescription->text();
    f.chuCuoYY = chkChuCuoYY->isChecked();
    f.chuCuoYYText = cbbChuCuoYY->currentText();
    f.tiXing = chkTiXing->isChecked();
    f.tiXingText = cbbTiXing->currentText();
    f.rangeFenLeiID = lookupValue(lookupCbbRange);
    return f;
}

QStringList TfraNav::selectedMuLuIDs() const {
    QStringList ids;
    // Row indexes of column 0 give one ID per selected node, in the order the selection holds
    // them.
    for (const QModelIndex& node : treeLstMuLu->selectionModel()->selectedRows(0))
        ids << m_muLuModel->keyOf(m_muLuProxy->mapToSource(node));
    return ids;
}

// Only the current mode's fields are filled; the others keep their defaults.
NavSelection TfraNav::CurrentSelection() const {
    NavSelection s;
    s.mode = CurrentMode();
    switch (s.mode) {
    case NavMode::MuLu:
        // The current directory ID is taken only when the directory query is open and has a row.
        s.jieGouOpen = m_muLu.active();
        if (s.jieGouOpen && m_muLu.recNo() >= 0)
            s.currentJieGouID = m_muLu.text(QStringLiteral("JieGouID"));
        s.curMuLuID = IniOptions().ConstCurMuLuID;
        s.selectedJieGouIDs = selectedMuLuIDs();
        break;
    case NavMode::JiHua: {
        // The plan query is opened on demand, since CollectPlanIDs reads the ticked plans'
        // question lists through its connection.
        if (!m_jiHua.active())
            m_jiHua.open();
        const QStringList plans = GetCheckedKeys(*m_jiHuaModel, grdColSel_JiHua, 0, false, true);
        s.planTiMuIDs = NavQuery::CollectPlanIDs(m_jiHua.connection(), plans);
        break;
    }
    case NavMode::FenLei:
        s.fenLeiIDs = GetCheckedKeys(*m_fenLeiModel, grdColSel_FenLei, 0, false, true);
        break;
    case NavMode::BianHao:
        s.memo = mmoBianHao->toPlainText();
        break;
    case NavMode::CustomFind:
        s.search = CurrentSearch();
        break;
    case NavMode::Due:
        // The due IDs are worked out at the moment of the reload.
        s.dueTiMuIDs = ReviewStore(m_module.connection()).dueQuestions(QDateTime::currentDateTime());
        break;
    }
    return s;
}

// Everything between BeginUpdate and finish is muted for the list. finish runs on both paths, so
// the list is never left in update mode or without its focus handler. It also sets the check
// header back to CheckAll and refreshes the preview.
void TfraNav::GetTiMuData() {
    // Reopening the list would drop an edit the pupil has typed but not yet written.
    m_list.postPendingEdit();
    m_list.BeginUpdate();
    m_list.DetachFocusedRecordHandler();
    auto finish = [this] {
        m_list.EndUpdate();
        m_list.setCheckHeaderIcon(SmallImages::CheckAll);
        m_list.AttachFocusedRecordHandler();
        m_list.PreviewTiMu();
    };
    try {
        if (CurrentMode() == NavMode::Due)
            lblDueCounts->setText(
                ReviewStore(m_module.connection())
                    .dayCounts(QDateTime::currentDateTime(), IniOptions().ParamReviewNewPerDay)
                    .text());
        const SqlStatement statement = NavQuery::TiMuList(CurrentSelection());
        // Column filters belong to the rows they were chosen on, not to another selection's.
        if (statement.sql != m_module.sql() || statement.params != m_module.params())
            m_list.rows().clearColumnFilters();
        ReopenQuery(m_module, statement.sql, statement.params);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// --- handlers ---

void TfraNav::lookupFenLeiPropertiesEditValueChanged() {
    TIniOptions& o = IniOptions();
    const QString id = lookupValue(lookupFenLei);
    o.ConstCurFenLeiID = id;
    {
        Detached detached(m_fenLeiDetached);
        setLookupValue(lookupCbbRange, id);
    }
    // Grade, semester and subject are taken from the picked category's row only when the category
    // query finds it.
    if (m_fenLei.active() && m_fenLei.locate(QStringLiteral("FenLeiID"), id)) {
        o.ConstCurNianJi = m_fenLei.text(QStringLiteral("NianJi"));
        o.ConstCurXueQi = m_fenLei.text(QStringLiteral("XueQi"));
        o.ConstCurXueKe = m_fenLei.text(QStringLiteral("XueKe"));
    }
    GetMuLuData();
}

void TfraNav::treeLstMuLuFocusedNodeChanged(const QModelIndex& current) {
    // The tree's node goes through the proxy to its source row before the dataset follows it.
    const QModelIndex source = m_muLuProxy->mapToSource(current);
    const int record = m_muLuModel->recordOf(source);
    if (record >= 0 && m_muLu.active())
        m_muLu.setRecNo(record); // the focused node is the directory dataset's current row
    // Counted here as well, so the next selection change after this focus move does not reload a
    // second time.
    m_lastMuLuSelection = int(treeLstMuLu->selectionModel()->selectedRows().size());
    const QString key = m_muLuModel->keyOf(source);
    // A node without a key leaves the saved directory and the list unchanged.
    if (key.isEmpty())
        return;
    IniOptions().ConstCurMuLuID = key;
    GetTiMuData();
}

void TfraNav::treeLstMuLuSelectionChanged() {
    // A click moves the focus before it selects: the union of several nodes shows once the
    // selection holds them (and goes when it no longer does).
    const int selected = int(treeLstMuLu->selectionModel()->selectedRows().size());
    const bool reload = selected >= 2 || m_lastMuLuSelection >= 2;
    m_lastMuLuSelection = selected;
    if (reload)
        GetTiMuData();
}

// A change that spans other columns, or one made while m_gridDetached is raised, reloads nothing.
void TfraNav::checkTicked(QueryTableModel&, int checkColumn, const QModelIndex& topLeft,
                          const QModelIndex& bottomRight) {
    // Only a tick of one row counts here; whole-row changes come from posted edits.
    if (m_gridDetached || topLeft.column() != checkColumn || bottomRight.column() != checkColumn)
        return;
    GetTiMuData();
}

// Selecting several rows ticks every one of them and never unticks any. A single row does nothing.
void TfraNav::gridSelectionChanged(QTableView& grid, QueryTableModel& model, int checkColumn) {
    if (m_gridDetached)
        return;
    const QModelIndexList rows = grid.selectionModel()->selectedRows();
    if (rows.size() <= 1)
        return;
    {
        // Muted so that checkTicked does not reload once per row; the list reloads once
        // afterwards.
        Detached detached(m_gridDetached);
        for (const QModelIndex& row : rows)
            model.setData(model.index(row.row(), checkColumn), true, Qt::EditRole);
    }
    GetTiMuData();
}

void TfraNav::headerToggled(QueryTableModel& model, int checkColumn) {
    {
        Detached detached(m_gridDetached);
        // One reload follows the whole toggle rather than one per row.
        ToggleAllChecks(model, checkColumn);
    }
    GetTiMuData();
}

// Raises all three counters; it pairs with AttachHandlers.
void TfraNav::DetachHandlers() {
    ++m_fenLeiDetached;
    ++m_treeDetached;
    ++m_gridDetached;
}

void TfraNav::AttachHandlers() {
    // Lowers the counters only when the tree's counter is raised, so an attach without a detach
    // before it changes nothing.
    if (m_treeDetached > 0) {
        --m_fenLeiDetached;
        --m_treeDetached;
        --m_gridDetached;
    }
}

void TfraNav::ShowOnlyPlan(const QString& jiHuaID) {
    {
        Detached detached(m_gridDetached);
        // Clears every plan's tick, then ticks only the plan with this ID.
        SetChecks(*m_jiHuaModel, grdColSel_JiHua, false, 0);
        const QStringList only{jiHuaID};
        SetChecks(*m_jiHuaModel, grdColSel_JiHua, true, 0, &only);
        // Blocked so that the page switch does not reload by itself; the single reload follows.
        const QSignalBlocker blocker(pcNav);
        pcNav->setCurrentWidget(tsJiHua);
    }
    GetTiMuData();
}

void TfraNav::FindMuLu() {
    // With an empty tree there is nothing to search.
    if (NodeCount(*m_muLuProxy) == 0)
        return;
    if (!finding) {
        // The first search starts before the first node (-1). Later ones continue after the
        // current node, so each press finds the next match until the text changes.
        FindTreeNode(*treeLstMuLu, 0, btnEdtFindMuLu->text(), -1);
        finding = true;
    } else {
        FindTreeNode(*treeLstMuLu, 0, btnEdtFindMuLu->text(), AbsolutePosition(treeLstMuLu->currentIndex()));
    }
}

// --- maintenance ---

void TfraNav::actFenLei_RenameExecute(int tag) {
    // Acts only on a category the box shows and the category query can locate, which also makes it
    // the query's current row.
    const QString id = lookupValue(lookupFenLei);
    if (id.isEmpty() || !m_fenLei.active() || !m_fenLei.locate(QStringLiteral("FenLeiID"), id))
        return;
    if (tag == 0) {
        QString name;
        {
            Popup popup(*this);
            name = InputText(QStringLiteral("重命名对话窗"), QStringLiteral("请输入新名称"),
                             m_fenLei.text(QStringLiteral("MingCheng")));
        }
        // An empty name is taken as cancelled.
        if (name.isEmpty())
            return;
        dm().notebook.renameCategory(id, name).value();
        // The reloaded list sorts by name: both boxes and the category grid's ticks follow the IDs.
        const QString range = lookupValue(lookupCbbRange);
        Detached detached(m_fenLeiDetached);
        keepTicks(*m_fenLeiModel, grdColSel_FenLei,
                  [&] { ReloadAt(m_fenLei, QStringLiteral("FenLeiID"), id); });
        setLookupValue(lookupFenLei, id);
        setLookupValue(lookupCbbRange, range);
        return;
    }
    // The tree guard lasts to the end, through the deletion and the reloads.
    Detached tree(m_treeDetached);
    bool yes;
    {
        Popup popup(*this);
        yes = AskYesNo(QStringLiteral("是否确定要删除当前分类？"));
    }
    if (!yes)
        return;
    dm().notebook.removeCategory(id).value();
    {
        // Reloading the list must not pick another category on its own.
        Detached lookups(m_fenLeiDetached);
        // Closing and reopening reruns the category statement without the deleted row.
        m_fenLei.close();
        m_fenLei.open();
        // The current category is gone: the boxes name none until the pupil picks another.
        lookupFenLei->setCurrentIndex(-1);
        lookupCbbRange->setCurrentIndex(-1);
    }
    GetMuLuData(); // ends with GetTiMuData
}

// The dialog works on the category query directly. The whole chain reloads only when it reports a
// change.
void TfraNav::actFenLei_MergeExecute() {
    bool changed;
    {
        Popup popup(*this);
        Detached lookups(m_fenLeiDetached);
        TfrmMergeFenLei dialog(m_fenLei, this);
        dialog.exec();
        changed = dialog.dataChanged;
    }
    if (changed)
        GetFenLeiData();
}

// Only opens the name editor on the current node; the new name is written when the proxy's
// onRename calls renameMuLu.
void TfraNav::actMuLu_RenameExecute() {
    const QModelIndex current = treeLstMuLu->currentIndex();
    if (!current.isValid())
        return;
    treeLstMuLu->setFocus();
    treeLstMuLu->edit(current.siblingAtColumn(0));
}

// Returns false when there is no key, the directories are closed or the key is not found, and
// writes nothing then. ReloadAt reloads the directories with the renamed one current.
bool TfraNav::renameMuLu(const QString& key, const QString& name) {
    if (key.isEmpty() || !m_muLu.active())
        return false;
    Detached detached(m_treeDetached);
    if (!m_muLu.locate(QStringLiteral("JieGouID"), key))
        return false;
    dm().notebook.renameDirectory(key, name).value();
    ReloadAt(m_muLu, QStringLiteral("JieGouID"), key);
    // The tree is rebuilt from the dataset: open it again where it was.
    treeLstMuLu->expandAll();
    focusMuLuRecord();
    return true;
}

// Moving a directory under the parent it already has writes nothing and returns false.
bool TfraNav::reparentMuLu(const QString& key, const QString& parentKey) {
    if (key.isEmpty() || !m_muLu.active())
        return false;
    Detached detached(m_treeDetached);
    if (!m_muLu.locate(QStringLiteral("JieGouID"), key) || m_muLu.text(QStringLiteral("PID")) == parentKey)
        return false;
    dm().notebook.moveDirectory(key, parentKey).value();
    ReloadAt(m_muLu, QStringLiteral("JieGouID"), key);
    treeLstMuLu->expandAll();
    focusMuLuRecord();
    return true;
}

// The confirmation runs first; the key is taken from the node current after it.
void TfraNav::actMuLu_DelExecute() {
    Detached detached(m_treeDetached);
    bool yes;
    {
        Popup popup(*this);
        yes = ConfirmTreeNodeDelete();
    }
    if (!yes)
        return;
    const QString key = m_muLuModel->keyOf(m_muLuProxy->mapToSource(treeLstMuLu->currentIndex()));
    // An empty key deletes nothing, but the directories and the list still reload.
    if (!key.isEmpty())
        dm().notebook.removeDirectory(key).value(); // with its subdirectories and questions
    GetMuLuData();                                  // ends with GetTiMuData
}

// Plan changes are made with the plan ticks kept by ID. The list does not reload, since no tick
// changes.
void TfraNav::btnJiHua_NewClick() {
    Popup popup(*this);
    KeepPlanTicks([this] { TfrmJiHuaMgr::NewPlan(m_jiHua); });
}

void TfraNav::btnJiHua_RenameClick() {
    Popup popup(*this);
    KeepPlanTicks([this] { TfrmJiHuaMgr::RenamePlan(m_jiHua); });
}

void TfraNav::KeepPlanTicks(const std::function<void()>& change) {
    keepTicks(*m_jiHuaModel, grdColSel_JiHua, change);
}

// The ticked IDs and the header icon are read before change runs. Afterwards the same IDs are
// ticked again under m_gridDetached, so no tick reloads the list; IDs that are gone simply find no
// row.
void TfraNav::keepTicks(QueryTableModel& grid, int checkColumn, const std::function<void()>& change) {
    // A reload clears the grid's ticks by row; the pupil's ticks are kept by key, without the
    // reactions a tick change starts.
    const QStringList ticked = GetCheckedKeys(grid, checkColumn, 0, false, true);
    const QVariant header =
        grid.headerData(checkColumn, Qt::Horizontal, QueryTableModel::CheckHeaderIconRole);
    change();
    Detached detached(m_gridDetached);
    if (!ticked.isEmpty())
        SetChecks(grid, checkColumn, true, 0, &ticked);
    grid.setHeaderData(checkColumn, Qt::Horizontal, header, QueryTableModel::CheckHeaderIconRole);
}

// Needs an open plan query with rows. The plan removed is the dataset's current row, which follows
// the grid's focused row.
void TfraNav::btnJiHua_DelClick() {
    if (!m_jiHua.active() || m_jiHua.isEmpty())
        return;
    bool yes;
    {
        Popup popup(*this);
        yes = AskYesNo(TfrmJiHuaMgr::DeletePlanQuestion);
    }
    if (!yes)
        return;
    {
        // Removing a row changes the model, and the guard stops that from reloading. One reload
        // follows, without the removed plan's questions.
        Detached detached(m_gridDetached);
        m_jiHua.remove();
    }
    GetTiMuData();
}
