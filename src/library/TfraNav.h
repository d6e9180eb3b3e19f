#pragma once

#include "core/NavQuery.h"

#include <QWidget>
#include <functional>

class DirectoryTreeModel;
class MuLuTreeProxy;
class Query;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTreeView;
class QueryTableModel;
class TfraList;

// The navigation panel of the library: five pages whose tag is the selection mode. Whatever the
// user changes here becomes one condition over TiMu, and the question list is reloaded with it.
class TfraNav : public QWidget {
    Q_OBJECT
public:
    // The panel drives the shared queries of the data module and reloads the given list.
    explicit TfraNav(TfraList& list, QWidget* parent = nullptr);
    ~TfraNav() override;

    void Initlayout();
    // Category list → directory tree → questions.
    void GetFenLeiData();
    void GetMuLuData();
    void GetTiMuData();

    NavMode CurrentMode() const;
    // The selection as it stands; mode 1 reads the ticked plans' questions from the database.
    NavSelection CurrentSelection() const;
    NavSearch CurrentSearch() const;

    // Every change handler of the panel off (and on again), e.g. while a backup closes the queries.
    void DetachHandlers();
    void AttachHandlers();

    // Ticks exactly that plan, shows the page "计划" and reloads the questions.
    void ShowOnlyPlan(const QString& jiHuaID);
    // Runs a change that reloads the plans (new, renamed) and ticks again the plans ticked before.
    void KeepPlanTicks(const std::function<void()>& change);

    // The panel's own dialogs switch the global hotkeys off around them through these.
    std::function<void()> OnPopupStart;
    std::function<void()> OnPopupEnd;

    bool finding = false; // a directory search has run from the top

    QTabWidget* pcNav;
    QWidget* tsMuLu;
    QWidget* tsJiHua;
    QWidget* tsFenLei;
    QWidget* tsBianHao;
    QWidget* tsCustomFind;
    QWidget* tsDue; // 今日到期
    // 到期: what the day's review takes, "到期 3 · 新 7" (counted whenever the page lists).
    QLabel* lblDueCounts;
    // 目录
    QComboBox* lookupFenLei;
    QCheckBox* chkAllFenLei;
    QPushButton* btnMergeFenLei;
    QLineEdit* btnEdtFindMuLu;
    QAction* btnEdtFindMuLuClear; // button 0 "清空"
    QAction* btnEdtFindMuLuFind;  // button 1 "查找"
    QTreeView* treeLstMuLu;
    // 计划
    QPushButton* btnJiHua_New;
    QPushButton* btnJiHua_Del;
    QPushButton* btnJiHua_Rename;
    QTableView* tbViewJiHua;
    // 分类
    QTableView* tbViewFenLei;
    // 编号
    QPushButton* btnFind;
    QPushButton* btnClear;
    QPlainTextEdit* mmoBianHao;
    // 查找
    QLabel* lbl1;
    QCheckBox* chkLevel;
    QComboBox* cbbSearchSym;
    QSpinBox* spinEdtLevel;
    QCheckBox* chkDescription;
    QLineEdit* txtEdtDescription;
    QCheckBox* chkChuCuoYY;
    QComboBox* cbbChuCuoYY;
    QCheckBox* chkTiXing;
    QComboBox* cbbTiXing;
    QComboBox* lookupCbbRange;
    QPushButton* btnOK;
    // maintenance
    QMenu* pmFenLei;
    QMenu* pmMuLu;
    QAction* actFenLei_Rename;
    QAction* actFenLei_Del;
    QAction* actFenLei_Merge;
    QAction* actMuLu_Rename;
    QAction* actMuLu_Del;

    // Check columns of the plan and category grids.
    static constexpr int grdColSel_JiHua = 4;
    static constexpr int grdColSel_FenLei = 2;
    QueryTableModel& jiHuaModel() const { return *m_jiHuaModel; }
    QueryTableModel& fenLeiModel() const { return *m_fenLeiModel; }
    DirectoryTreeModel& muLuModel() const { return *m_muLuModel; }
    QString lookupValue(const QComboBox* lookup) const;
    void setLookupValue(QComboBox* lookup, const QString& fenLeiID);

    void actFenLei_RenameExecute(int tag);
    void actFenLei_MergeExecute();
    void actMuLu_RenameExecute();
    void actMuLu_DelExecute();
    void btnJiHua_NewClick();
    void btnJiHua_RenameClick();
    void btnJiHua_DelClick();
    void FindMuLu(); // the search box's "查找"

private:
    void buildMuLuPage();
    void buildJiHuaPage();
    void buildFenLeiPage();
    void buildBianHaoPage();
    void buildCustomFindPage();
    void buildDuePage();
    void lookupFenLeiPropertiesEditValueChanged();
    void fitCategoryBoxes();
    void treeLstMuLuFocusedNodeChanged(const QModelIndex& current);
    void treeLstMuLuSelectionChanged();
    void checkTicked(QueryTableModel& model, int checkColumn, const QModelIndex& topLeft,
                     const QModelIndex& bottomRight);
    void gridSelectionChanged(QTableView& grid, QueryTableModel& model, int checkColumn);
    void headerToggled(QueryTableModel& model, int checkColumn);
    void focusMuLuRecord();
    bool renameMuLu(const QString& key, const QString& name);
    void keepTicks(QueryTableModel& grid, int checkColumn, const std::function<void()>& change);
    bool reparentMuLu(const QString& key, const QString& parentKey);
    QStringList selectedMuLuIDs() const;

    TfraList& m_list;
    Query& m_fenLei;
    Query& m_muLu;
    Query& m_jiHua;
    Query& m_module;
    QueryTableModel* m_fenLeiModel;
    QueryTableModel* m_jiHuaModel;
    DirectoryTreeModel* m_muLuModel;
    MuLuTreeProxy* m_muLuProxy;
    int m_fenLeiDetached = 0;
    int m_treeDetached = 0;
    int m_gridDetached = 0; // tick and selection handlers of the plan and category grids
    int m_lastMuLuSelection = 0;
};
