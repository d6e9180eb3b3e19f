/*
 * Builds the question grid over a Query: a TiMuListModel wraps the dataset, a ColumnFilterProxy
 * filters and sorts it for the table view, and a read-only preview of the dataset's current record
 * sits below it in a vertical splitter. Grid focus and the dataset cursor follow each other
 * through bandViewTiMuListFocusedRecordChanged and followDatasetCursor; m_following stops each
 * from echoing the other, and m_focusDetached silences the grid side during reloads. Moves, filter
 * changes and saves call postPendingEdit first, so an open cell editor and an edited row are
 * written before the rows change. The list's share of the splitter is kept across resizes and
 * stored in FraListListHeight.
 */
#include "library/TfraList.h"

#include "core/ColumnFilterProxy.h"
#include "core/DataAccess.h"
#include "core/LibraryEdits.h"
#include "core/Query.h"
#include "core/QueryTableModel.h"
#include "core/TIniOptions.h"
#include "core/TTiMu.h"
#include "library/TiMuListDelegate.h"
#include "library/TiMuListModel.h"
#include "ui/EditorLayout.h"
#include "ui/ErrorDisplay.h"
#include "ui/ListHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/TdmMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// With no dataset given this falls back to the data module's qryModule; with neither it throws, so
// m_query is bound before the constructor body runs.
Query& listDataset(Query* given) {
    if (given)
        return *given;
    if (!dmMain)
        throw std::logic_error("the question list needs the data module");
    return dmMain->qryModule;
}

// The row-number, check and button columns get no value filter; every other column opens one from
// its header.
bool hasFilterButton(int column) {
    return column != TiMuListModel::colXH && column != TiMuListModel::colSel &&
           column != TiMuListModel::colOperate;
}
} // namespace

TfraList::TfraList(QWidget* parent, Query* list) : QWidget(parent), m_query(listDataset(list)) {
    setObjectName(QStringLiteral("fraList"));
    m_model = new TiMuListModel(m_query, this);
    m_proxy = new ColumnFilterProxy(this);
    m_proxy->setSourceModel(m_model);
    // Sorting compares the EditRole value the model returns rather than the display text.
    m_proxy->setSortRole(Qt::EditRole);

    pnlgrd = new QWidget(this);
    pnlgrd->setObjectName(QStringLiteral("pnlgrd"));
    pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    splitterList = new QSplitter(Qt::Vertical, this);
    splitterList->setObjectName(QStringLiteral("splitterList"));

    bandViewTiMuList = new QTableView(pnlgrd);
    bandViewTiMuList->setObjectName(QStringLiteral("bandViewTiMuList"));
    bandViewTiMuList->setModel(m_proxy);
    m_delegate = new TiMuListDelegate(bandViewTiMuList);
    bandViewTiMuList->setItemDelegate(m_delegate);
    bandViewTiMuList->setSelectionBehavior(QAbstractItemView::SelectRows);
    bandViewTiMuList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    bandViewTiMuList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::SelectedClicked);
    bandViewTiMuList->setTabKeyNavigation(true);
    // Rows can be dragged out of the grid, but nothing can be dropped onto it.
    bandViewTiMuList->setDragEnabled(true);
    bandViewTiMuList->setDragDropMode(QAbstractItemView::DragOnly);
    bandViewTiMuList->setContextMenuPolicy(Qt::CustomContextMenu);
    bandViewTiMuList->setWordWrap(false);
    QHeaderView* header = bandViewTiMuList->horizontalHeader();
    header->setMinimumHeight(32);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    // Only the description column stretches; the others keep the widths set below and can be
    // resized by hand.
    header->setSectionResizeMode(TiMuListModel::colDescription, QHeaderView::Stretch);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* indicator = bandViewTiMuList->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 10 pixels, fixed so rows cannot be resized.
    indicator->setDefaultSectionSize(indicator->fontMetrics().height() + 10);
    indicator->setFixedWidth(14);
    // The hidden ID columns stay in the model, so CheckedIDs and actList_SelectExecute can still
    // read colTiMuID.
    for (int hidden : {TiMuListModel::colTiMuID, TiMuListModel::colJieGouID, TiMuListModel::colFenShu,
                       TiMuListModel::colPosID})
        bandViewTiMuList->setColumnHidden(hidden, true);
    // The check column stands after "#".
    header->moveSection(header->visualIndex(TiMuListModel::colSel),
                        header->visualIndex(TiMuListModel::colXH) + 1);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colXH, 48);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colSel, 30);
    // Wide enough for four 44-pixel buttons, one for each button case handled in operateClicked.
    bandViewTiMuList->setColumnWidth(TiMuListModel::colOperate, 4 * 44);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colChuCuo, 56);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colBeiZhu, 110);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colTiXing, 90);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colRowID, 70);
    bandViewTiMuList->setColumnWidth(TiMuListModel::colXiaCiFuXi, 96);

    lblFooter = new QLabel(pnlgrd);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setAlignment(Qt::AlignCenter);
    btnClearFilters = new QToolButton(pnlgrd);
    btnClearFilters->setObjectName(QStringLiteral("btnClearFilters"));
    btnClearFilters->setText(QStringLiteral("清除筛选"));
    btnClearFilters->setToolTip(QStringLiteral("显示全部题目"));
    // updateFooter shows the button only while a column filter holds.
    btnClearFilters->hide();
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(lblFooter, 1);
    footer->addWidget(btnClearFilters);
    auto* gridLayout = new QVBoxLayout(pnlgrd);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(bandViewTiMuList, 1);
    gridLayout->addLayout(footer);

    richEdtSingleContent = new QTextEdit(pnlPreview);
    richEdtSingleContent->setObjectName(QStringLiteral("richEdtSingleContent"));
    richEdtSingleContent->setReadOnly(true);
    richEdtSingleContent->setFont(QFont(QStringLiteral("新宋体"), 12)); // rvStylePreview's normal text
    richEdtSingleContent->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* previewLayout = new QVBoxLayout(pnlPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(richEdtSingleContent);

    actRecord_Up = new QAction(QStringLiteral("上移"), this);
    actRecord_Up->setObjectName(QStringLiteral("actRecord_Up"));
    // The data tags match the argument the triggered slots pass to actRecord_UpExecute: 0 moves
    // up, 1 moves down.
    actRecord_Up->setData(0);
    actRecord_Down = new QAction(QStringLiteral("下移"), this);
    actRecord_Down->setObjectName(QStringLiteral("actRecord_Down"));
    actRecord_Down->setData(1);
    actEditCurTiMu = new QAction(QStringLiteral("编辑当前题目"), this);
    actEditCurTiMu->setObjectName(QStringLiteral("actEditCurTiMu"));
    actDelCurTiMu = new QAction(QStringLiteral("删除当前题目"), this);
    actDelCurTiMu->setObjectName(QStringLiteral("actDelCurTiMu"));
    for (QAction* a : {actRecord_Up, actRecord_Down, actEditCurTiMu, actDelCurTiMu})
        a->setToolTip(a->text());
    // This menu is shown only on the preview's context request; the grid's own context menu is
    // attached by the module.
    pm1 = new QMenu(this);
    pm1->addAction(actEditCurTiMu);
    pm1->addSeparator();
    pm1->addAction(actDelCurTiMu);

    connect(actRecord_Up, &QAction::triggered, this, Guarded([this] { actRecord_UpExecute(0); }));
    connect(actRecord_Down, &QAction::triggered, this, Guarded([this] { actRecord_UpExecute(1); }));
    connect(actEditCurTiMu, &QAction::triggered, this, Guarded([this] {
                // The ID is handed out only when a handler is set and the open, non-empty dataset
                // is positioned on a record.
                if (OnEditCurTiMu && m_query.active() && !m_query.isEmpty() && m_query.recNo() >= 0)
                    OnEditCurTiMu(m_query.text(QStringLiteral("TiMuID")));
            }));
    connect(actDelCurTiMu, &QAction::triggered, this, Guarded(this, &TfraList::DeleteCurrentTiMu));
    connect(richEdtSingleContent, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pm1->popup(richEdtSingleContent->mapToGlobal(at)); });
    // A button click in a cell goes through operateClicked, which first focuses the clicked row.
    connect(m_delegate, &TiMuListDelegate::buttonClicked, this,
            Guarded([this](const QModelIndex& index, int button) { operateClicked(index.row(), button); }));
    ConnectCheckHeader(*bandViewTiMuList, TiMuListModel::colSel);
    connect(header, &QHeaderView::sectionClicked, this, Guarded(this, &TfraList::headerClicked));
    // logicalIndexAt gives -1 outside every section, so right-clicking empty header space does
    // nothing.
    connect(header, &QWidget::customContextMenuRequested, this, Guarded([this, header](const QPoint& at) {
                const int column = header->logicalIndexAt(at);
                if (column >= 0 && hasFilterButton(column))
                    ShowColumnFilter(column, header->mapToGlobal(at));
            }));
    connect(bandViewTiMuList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            Guarded([this](const QModelIndex& current) {
                // current.row() is a proxy row; recordAt maps it to the dataset record. The
                // dataset is left alone when the change came from the dataset itself or a reload
                // has detached the handler.
                if (!m_following && !m_focusDetached)
                    bandViewTiMuListFocusedRecordChanged(recordAt(current.row()));
            }));
    connect(bandViewTiMuList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(this, &TfraList::bandViewTiMuListSelectionChanged));
    // When the dataset cursor moves from elsewhere, the grid follows it.
    connect(&m_query, &Query::scrolled, this, &TfraList::followDatasetCursor);
    // Any change to the displayed row set refreshes the count in the footer.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TfraList::updateFooter);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &TfraList::updateFooter);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &TfraList::updateFooter);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &TfraList::updateFooter);
    connect(m_proxy, &ColumnFilterProxy::filtersChanged, this, &TfraList::updateFooter);
    connect(btnClearFilters, &QToolButton::clicked, this, Guarded([this] {
                // The edit is posted first because the edited row may disappear or move once the
                // filters are cleared.
                postPendingEdit();
                m_proxy->clearColumnFilters();
            }));
    connect(splitterList, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = splitterList->sizes();
        // The list's fraction of both panes, e.g. sizes 300 and 500 give 0.375; qMax guards
        // against a zero total. applyListShare reuses the fraction on later resizes.
        m_listShare = double(sizes[0]) / qMax(1, sizes[0] + sizes[1]);
        IniOptions().FraListListHeight = listHeight();
    });
    // The view's filter turns Enter into Tab; the splitter's filter re-splits on show and resize.
    bandViewTiMuList->installEventFilter(this);
    splitterList->installEventFilter(this);
    // Fills the footer once for the rows that are already loaded.
    updateFooter();
}

TfraList::~TfraList() = default;

bool TfraList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == splitterList) {
        // On the first show, a height queued by setListHeight wins and becomes the new share;
        // std::exchange clears the queue so it is applied once.
        if (event->type() == QEvent::Show && m_pendingListHeight >= 0)
            applyListHeight(std::exchange(m_pendingListHeight, -1));
        else if (event->type() == QEvent::Show ||
                 (event->type() == QEvent::Resize && splitterList->isVisible()))
            applyListShare();
        // Splitter events are always passed on so the splitter still lays itself out.
        return false;
    }
    if (watched == bandViewTiMuList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only bare Enter is remapped; Enter with modifiers reaches the view unchanged.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // The synthetic Tab passes this filter again, but it is not Enter, so it reaches the
            // view and moves to the next cell.
            QCoreApplication::sendEvent(bandViewTiMuList, &tab);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Exposes model column numbers to callers that do not include TiMuListModel.
int TfraList::grdColSel_TiMu() {
    return TiMuListModel::colSel;
}

int TfraList::bandViewTiMuListTIMUID() {
    return TiMuListModel::colTiMuID;
}

// Must run once after construction: the splitter is created in the constructor but only filled
// here. Until a share is known, added height goes to the preview (stretch 1) and the list keeps
// its size.
void TfraList::InitListLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitterList);
    splitterList->addWidget(pnlgrd);
    splitterList->addWidget(pnlPreview);
    splitterList->setChildrenCollapsible(false);
    splitterList->setStretchFactor(0, 0);
    splitterList->setStretchFactor(1, 1);
}

void TfraList::setListHeight(int height) {
    // A visible splitter has a real height, so the height is applied now and any queued height is
    // dropped.
    if (splitterList->isVisible()) {
        m_pendingListHeight = -1;
        applyListHeight(height);
        return;
    }
    // Hidden, the splitter has no height of its own yet: the share is taken once it is shown.
    m_pendingListHeight = height;
    // Pre-sizes the hidden splitter so the list already has its height, e.g. height 300 on a
    // splitter of height 0 gives sizes 300 and 100.
    const int total = qMax(splitterList->height(), height + 100);
    splitterList->setSizes({height, total - height});
}

void TfraList::applyListHeight(int height) {
    // The handle takes part of the height; the preview gets the rest, never less than 0.
    const int total = splitterList->height() - splitterList->handleWidth();
    splitterList->setSizes({height, qMax(0, total - height)});
    const QList<int> sizes = splitterList->sizes();
    // The share is recomputed from the sizes the splitter actually accepted, which may differ from
    // the ones requested.
    m_listShare = double(sizes[0]) / qMax(1, sizes[0] + sizes[1]);
}

// Runs before the splitter lays out its new height: the list gets its share of it, the preview the
// rest, so neither is squeezed when the window shrinks nor stretched alone when it grows.
void TfraList::applyListShare() {
    // A negative share means no height has been applied and the handle has not been dragged, so
    // the splitter is left to its own layout.
    if (m_listShare < 0)
        return;
    const int total = splitterList->height() - splitterList->handleWidth();
    // E.g. share 0.375 of 805 pixels gives a list of 302 and a preview of 503.
    const int list = qRound(m_listShare * total);
    splitterList->setSizes({list, qMax(0, total - list)});
    // The list height that results is written back to the options on every re-split.
    IniOptions().FraListListHeight = splitterList->sizes().value(0);
}

int TfraList::listHeight() const {
    // This is the grid panel's height, not the splitter's stored size.
    return pnlgrd->height();
}

void TfraList::BeginUpdate() {
    // Calls nest: updates stop on the outermost BeginUpdate and resume only on the matching
    // outermost EndUpdate.
    if (m_updating++ == 0)
        bandViewTiMuList->setUpdatesEnabled(false);
}

void TfraList::EndUpdate() {
    // An extra EndUpdate with no open BeginUpdate is ignored, so the count never goes below zero.
    if (m_updating > 0 && --m_updating == 0)
        bandViewTiMuList->setUpdatesEnabled(true);
}

void TfraList::AttachFocusedRecordHandler() {
    // Mirrors DetachFocusedRecordHandler's counter; an unmatched attach leaves it at zero.
    if (m_focusDetached > 0)
        --m_focusDetached;
}

QStringList TfraList::CheckedIDs(bool quote) const {
    // Both lists are read through the proxy, so filtered-out rows are skipped; the last argument
    // chooses between ticked rows only and every row.
    return GetCheckedKeys(*m_proxy, TiMuListModel::colSel, TiMuListModel::colTiMuID, quote, true);
}

QStringList TfraList::ShownIDs() const {
    return GetCheckedKeys(*m_proxy, TiMuListModel::colSel, TiMuListModel::colTiMuID, false, false);
}

int TfraList::checkHeaderIcon() const {
    // The icon is kept as header data of the check column on the source model, under
    // CheckHeaderIconRole.
    return CheckHeaderIcon(*m_model, TiMuListModel::colSel);
}

void TfraList::setCheckHeaderIcon(int icon) {
    m_model->setHeaderData(TiMuListModel::colSel, Qt::Horizontal, icon, QueryTableModel::CheckHeaderIconRole);
}

int TfraList::focusedRow() const {
    const QModelIndex current = bandViewTiMuList->currentIndex();
    // The result is a proxy row, as shown on screen, not a dataset record.
    return current.isValid() ? current.row() : -1;
}

void TfraList::setFocusedRow(int row) {
    // Rows outside the proxy give an invalid index and are ignored. Setting the current index
    // raises currentRowChanged, which moves the dataset to the row's record.
    const QModelIndex index = m_proxy->index(row, TiMuListModel::colDescription);
    if (index.isValid())
        bandViewTiMuList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                       QItemSelectionModel::Rows);
}

int TfraList::recordAt(int row) const {
    const QModelIndex index = m_proxy->index(row, 0);
    // E.g. with a filter or sort in force, displayed row 0 may map to dataset record 7.
    return index.isValid() ? m_proxy->mapToSource(index).row() : -1;
}

void TfraList::bandViewTiMuListFocusedRecordChanged(int record) {
    // The cursor is not moved while a new record is being inserted or the dataset is closed.
    if (m_query.state() == Query::State::Insert || !m_query.active())
        return;
    // A row that is missing or already current only refreshes the preview.
    if (record >= 0 && record != m_query.recNo()) {
        PostIfEditing(m_query); // leaving the row writes its edits
        // followDatasetCursor, raised by the scroll, sees m_following and returns, so the grid is
        // not moved back; the rollback restores the flag even if setRecNo throws.
        QScopedValueRollback<bool> following(m_following, true);
        m_query.setRecNo(record);
    }
    PreviewTiMu();
}

void TfraList::followDatasetCursor(int record) {
    if (m_following)
        return;
    {
        QScopedValueRollback<bool> following(m_following, true);
        const QModelIndex index =
            m_proxy->mapFromSource(m_model->index(record, TiMuListModel::colDescription));
        if (index.isValid())
            bandViewTiMuList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
        else
            bandViewTiMuList->selectionModel()->clearCurrentIndex();
    }
    // While a reload has the handler detached the preview is skipped; the caller refreshes it
    // afterwards.
    if (!m_focusDetached)
        PreviewTiMu();
}

void TfraList::bandViewTiMuListSelectionChanged() {
    const QModelIndexList selected = bandViewTiMuList->selectionModel()->selectedRows();
    // A single-row selection, such as a plain click, leaves the ticks alone; selecting several
    // rows ticks each of them, and nothing is ever unticked here.
    if (selected.size() <= 1)
        return;
    for (const QModelIndex& row : selected)
        m_proxy->setData(m_proxy->index(row.row(), TiMuListModel::colSel), true, Qt::EditRole);
}

void TfraList::PreviewTiMu() {
    if (!m_query.active() || m_query.isEmpty() || m_query.recNo() < 0) {
        // With no record shown, the preview is emptied and its cursor returned to the start.
        richEdtSingleContent->clear();
        richEdtSingleContent->moveCursor(QTextCursor::Start);
        return;
    }
    // The question is loaded by ID and laid out into the preview by EditorLayout.
    const TTiMu tiMu(m_query.text(QStringLiteral("TiMuID")));
    EditorLayout::Preview(tiMu, richEdtSingleContent);
}

void TfraList::actRecord_UpExecute(int tag) {
    if (!m_query.active() || m_query.isEmpty())
        return;
    // Pending edits would be lost with the reload.
    postPendingEdit();
    bool moved = false;
    // Updates are frozen and the focus handler detached so the grid does not react to cursor moves
    // made inside MoveRecord.
    BeginUpdate();
    DetachFocusedRecordHandler();
    try {
        moved = LibraryEdits::MoveRecord(m_query, tag == 0 ? LibraryEdits::Up : LibraryEdits::Down);
    } catch (...) {
        AttachFocusedRecordHandler();
        EndUpdate();
        throw;
    }
    AttachFocusedRecordHandler();
    EndUpdate();
    if (moved) {
        // Called after reattaching so the grid and the preview show the moved record; the preview
        // was skipped while detached.
        followDatasetCursor(m_query.recNo());
    }
}

void TfraList::CommitEditor() {
    // Only an editor open on the current cell is committed.
    if (QWidget* editor = bandViewTiMuList->indexWidget(bandViewTiMuList->currentIndex())) {
        // The view's own slots: the value goes to the model and the editor closes as on Enter.
        QMetaObject::invokeMethod(bandViewTiMuList, "commitData", Q_ARG(QWidget*, editor));
        QMetaObject::invokeMethod(bandViewTiMuList, "closeEditor", Q_ARG(QWidget*, editor),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
}

void TfraList::postPendingEdit() {
    // The editor's value goes into the row first, then the row is posted.
    CommitEditor();
    if (m_query.active())
        PostIfEditing(m_query);
}

void TfraList::DeleteCurrentTiMu() {
    if (!m_query.active() || m_query.isEmpty() || m_query.recNo() < 0)
        return;
    if (!AskYesNo(QStringLiteral("确定要删除当前记录吗？")))
        return;
    // Removes the dataset's current record once the question is confirmed.
    m_query.remove();
}

void TfraList::operateClicked(int row, int button) {
    // The clicked row becomes current first, so each action works on that row and not on the
    // previously focused one.
    setFocusedRow(row);
    switch (button) {
    case TiMuListDelegate::btnEdit:
        // Triggering the action runs its connected slot, the same path as the menu and toolbar.
        actEditCurTiMu->trigger();
        break;
    case TiMuListDelegate::btnDelete:
        actDelCurTiMu->trigger();
        break;
    case TiMuListDelegate::btnUp:
        actRecord_Up->trigger();
        break;
    case TiMuListDelegate::btnDown:
        actRecord_Down->trigger();
        break;
    default:
        break;
    }
}

void TfraList::headerClicked(int column) {
    if (column == TiMuListModel::colRowID) {
        // "编号" is the only column the user can sort.
        QHeaderView* header = bandViewTiMuList->horizontalHeader();
        // Toggles the order: when the column is already sorted ascending the next click sorts
        // descending; otherwise it sorts ascending, so clicks alternate starting with ascending.
        const Qt::SortOrder order =
            m_proxy->sortColumn() == column && m_proxy->sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        m_proxy->sort(column, order);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order);
        return;
    }
    if (hasFilterButton(column)) {
        QHeaderView* header = bandViewTiMuList->horizontalHeader();
        // The value menu opens under the clicked section, at its left edge and the header's
        // bottom.
        ShowColumnFilter(
            column, header->mapToGlobal(QPoint(header->sectionViewportPosition(column), header->height())));
    }
}

void TfraList::ShowColumnFilter(int column, const QPoint& globalPos) {
    QMenu menu(this);
    QAction* all = menu.addAction(QStringLiteral("(全部)"));
    all->setCheckable(true);
    // "(全部)" is ticked when the column has no filter; choosing it removes that column's filter.
    all->setChecked(!m_proxy->hasColumnFilter(column));
    const QStringList values = m_proxy->distinctValues(column);
    for (const QString& value : values) {
        // An empty value is shown under a placeholder label, but the raw value is kept in data(),
        // so the filter matches the empty value itself.
        QAction* a = menu.addAction(value.isEmpty() ? QStringLiteral("(空白)") : value);
        a->setData(value);
        a->setCheckable(true);
        // A column holds at most one value filter, so at most one entry besides "(全部)" is ticked.
        a->setChecked(m_proxy->hasColumnFilter(column) && m_proxy->columnFilter(column) == value);
    }
    QAction* chosen = menu.exec(globalPos);
    // Closing the menu without choosing changes nothing.
    if (!chosen)
        return;
    // The edit is posted before the filter changes, as rows may disappear.
    postPendingEdit();
    if (chosen == all)
        m_proxy->clearColumnFilter(column);
    else
        m_proxy->setColumnFilter(column, chosen->data().toString());
}

void TfraList::updateFooter() {
    const bool filtered = m_proxy->hasColumnFilters();
    // The count is the number of displayed rows, after filtering.
    lblFooter->setText(QStringLiteral("%1题%2")
                           .arg(m_proxy->rowCount())
                           .arg(filtered ? QStringLiteral("（已筛选）") : QString()));
    btnClearFilters->setVisible(filtered);
}
