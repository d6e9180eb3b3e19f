#pragma once

#include <QWidget>
#include <functional>

class ColumnFilterProxy;
class Query;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTableView;
class QTextEdit;
class QToolButton;
class TiMuListDelegate;
class TiMuListModel;

// The question list of the library: the grid over qryModule with its check column, in-place
// editors and row buttons, and the preview of the focused question below it.
class TfraList : public QWidget {
    Q_OBJECT
public:
    // The list works on qryModule of the data module unless another dataset is given.
    explicit TfraList(QWidget* parent = nullptr, Query* list = nullptr);
    ~TfraList() override;

    void InitListLayout();
    // Shows the dataset's current question in the preview (empty when there is none).
    void PreviewTiMu();

    // Raised by "编辑当前题目" with the current question's ID; the main window opens it in the
    // input module.
    std::function<void(const QString& tiMuID)> OnEditCurTiMu;

    QWidget* pnlgrd;
    QSplitter* splitterList;
    QWidget* pnlPreview;
    QTableView* bandViewTiMuList;
    QLabel* lblFooter; // "N题" under the keyword column, "N题（已筛选）" while a column filter holds
    QToolButton* btnClearFilters; // shown while a column filter holds
    QTextEdit* richEdtSingleContent;
    QMenu* pm1;
    QAction* actRecord_Up;
    QAction* actRecord_Down;
    QAction* actEditCurTiMu;
    QAction* actDelCurTiMu;

    Query& query() const { return m_query; }
    TiMuListModel& model() const { return *m_model; }
    ColumnFilterProxy& rows() const { return *m_proxy; }
    static int grdColSel_TiMu();
    static int bandViewTiMuListTIMUID();

    // The ticked questions' IDs in display order (quoted for an SQL list when asked).
    QStringList CheckedIDs(bool quote) const;
    // The IDs of every displayed row, in display order.
    QStringList ShownIDs() const;
    int checkHeaderIcon() const;
    void setCheckHeaderIcon(int icon);

    // The height of the grid panel; the splitter keeps FraListListHeight up to date. A height set
    // while the list is hidden takes effect when it is shown; from then on the list keeps its share
    // of the height when the window is resized, and the preview its own.
    void setListHeight(int height);
    int listHeight() const;

    // While reloading, the grid is frozen and its focused-record handler detached.
    void BeginUpdate();
    void EndUpdate();
    void DetachFocusedRecordHandler() { ++m_focusDetached; }
    void AttachFocusedRecordHandler();

    // The displayed row of the focused record; -1 for none.
    int focusedRow() const;
    void setFocusedRow(int row);
    // The record (dataset row) shown at a displayed row; -1 for none.
    int recordAt(int row) const;

    // An open cell editor hands its value to the dataset (the row is not posted yet).
    void CommitEditor();
    // Writes what the pupil typed into the list: the open cell editor's value and the edited row.
    // Everything that reloads or reads the list calls this first, so no edit is lost.
    void postPendingEdit();

    void actRecord_UpExecute(int tag);
    void DeleteCurrentTiMu();
    // Offers the column's values and filters by the one chosen.
    void ShowColumnFilter(int column, const QPoint& globalPos);

protected:
    // Enter moves from cell to cell in the grid, as Tab does; the splitter keeps the list's share.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bandViewTiMuListFocusedRecordChanged(int record);
    void bandViewTiMuListSelectionChanged();
    void followDatasetCursor(int record);
    void headerClicked(int column);
    void updateFooter();
    void operateClicked(int row, int button);
    void applyListHeight(int height);
    void applyListShare();

    int m_pendingListHeight = -1; // set while hidden, applied when shown
    double m_listShare = -1;      // the list's part of the splitter's height, once known

    Query& m_query;
    TiMuListModel* m_model;
    ColumnFilterProxy* m_proxy;
    TiMuListDelegate* m_delegate;
    int m_focusDetached = 0;
    int m_updating = 0;
    bool m_following = false;
};
