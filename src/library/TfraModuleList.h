#pragma once

#include "capture/TfraModuleBase.h"
#include "core/ExportTypes.h"
#include "core/NavQuery.h"

#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class TfraList;
class TfraNav;

// The library module: the navigation panel and the question list side by side, the toolbar and
// context menu of the batch operations on the ticked questions, and the hand-offs to the main
// window (editing, export, statistics).
class TfraModuleList : public TfraModuleBase {
    Q_OBJECT
public:
    explicit TfraModuleList(QWidget* parent = nullptr);
    ~TfraModuleList() override;

    void InitModuleLayout();
    // true: the navigation on the left ("左手用户"); false: on the right.
    void ChangeNavPosition(bool left);
    // Moves the question grid's focus by icount displayed rows; nothing when that leaves the grid.
    void DataMove(int icount);
    // The ticked questions' IDs in display order; quoted for an SQL list when asked.
    QStringList ModuleListCheckedIDs(bool quote) const;

    // What the main window does each time the library page opens (besides binding the events):
    // navigation side, the "左手用户" and "全部" boxes, the category chain, the preview and the
    // list height, all from the configuration.
    void PrepareOnOpen();

    // --- events, bound by the main window ---
    // "编辑" of the batch menu: the ticked questions' IDs, plain, in display order.
    std::function<void(const QStringList& ids)> OnBatchProcess;
    // An export job for the document workspace: the question IDs in export order and the export
    // options (TExportOptions bits, bit n for block n).
    std::function<void(const QStringList& items, quint16 options)> OnExportData;
    std::function<void()> OnStat;
    // A review session over these questions: the ticked ones all (ticked true), due or not; else
    // the listed ones that are due today and the day's new ones among them.
    std::function<void(const QStringList& ids, bool ticked)> OnReview;
    // Raised by the question list's "编辑当前题目" (forwarded from fraList).
    std::function<void(const QString& tiMuID)> OnEditCurTiMu;
    // The export action "输出题目（打印或到Word）（Ctrl+E）": filled in by the export work, which
    // runs the export options dialog and builds the job (see ExportItems). Until then the action
    // does nothing.
    std::function<void(TfraModuleList& module)> OnExportAction;
    // Where "更改目录" asks for a directory (its JieGouID, or empty when cancelled); the
    // save-destination dialog when unset.
    std::function<QString()> OnChooseMuLu;

    // The rows an export takes: every displayed row (range 0) or the ticked ones (range 1).
    QStringList ExportItems(int range) const;

    QWidget* pnlNav;
    QSplitter* splitNav;
    QWidget* pnlList;
    TfraList* fraList = nullptr;
    TfraNav* fraNav = nullptr;
    QMenu* popupMenuList;
    QToolButton* barSubItemBatchHandle;
    QCheckBox* barItemLeftHand;

    QAction* actList_Export;
    QAction* actList_Prior;
    QAction* actList_Next;
    QAction* actList_Save;
    QAction* actList_Select;
    QAction* actList_Stat;
    QAction* actBatch_Edit;
    QAction* actBatch_Del;
    QAction* actBatch_ChangeDir;
    QAction* actBatch_IncLvl;
    QAction* actBatch_DecLvl;
    QAction* actBatch_ChangeProperties;
    QAction* actBatch_AddJiHua;
    QAction* actBatch_ResetReview; // 重置复习进度
    QAction* actList_Review;       // 复习: a review session over the ticked, or else the listed, questions

    void actBatch_EditExecute(int tag);
    void actList_SaveExecute();
    // Writes an in-place edit of the list before anything reloads or reads it.
    void postPendingEdit();
    void actList_SelectExecute();

    // Convenience for the main window.
    bool isBianHaoPageActive() const;
    QPushButton* btnFind() const;
    QPushButton* btnClear() const;
    void setLeftHand(bool left);
    bool leftHand() const;
    void setAllFenLei(bool all);
    // Reloads the categories, the directories and the list; the ticks and the focused question stay.
    void ReloadFenLei();
    void RefreshPreview();
    void setListHeight(int height);
    int listHeight() const;
    // Posts a pending edit and leaves the shared queries alone while a backup or import (or the
    // shutdown) closes them. The next ReloadFenLei or PrepareOnOpen attaches the handlers again.
    void DetachNavigation();
    void AttachNavigation();

private:
    enum class Reload { Questions, Full };
    // Runs a batch statement (or change) and reloads, keeping the focused question and the ticks.
    void RefreshAfterBatch(const std::function<void()>& change, Reload reload, int headerIcon);
    // Reloads the list keeping the pupil's ticks, the check header's icon and the focused question,
    // all by question ID: a reload clears the ticks by row and focuses the first question.
    void keepListState(const std::function<void()>& reload, int headerIcon);

    bool m_navLeft = false;
    bool m_navDetached = false;
};
