#pragma once

#include <QDialog>

class Query;
class QPushButton;
class QTableView;
class QueryTableModel;

// Plan maintenance, and the choice of a plan for the add-to-plan batch operation.
class TfrmJiHuaMgr : public QDialog {
    Q_OBJECT
public:
    // Works on qryJiHua of the data module unless another dataset is given; opens it when closed.
    explicit TfrmJiHuaMgr(QWidget* parent = nullptr, Query* plans = nullptr);

    QString JiHuaID() const { return FJiHuaID; }

    QPushButton* btnJiHua_New;
    QPushButton* btnJiHua_Del;
    QPushButton* btnJiHua_Rename;
    QTableView* tbViewJiHua;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Plan maintenance shared with the navigation panel, on the plan dataset's current row.
    // A new plan: named by the user (default "新计划" + today), dated today, no questions.
    static bool NewPlan(Query& plans);
    // The same dialog and default (not the current name); the plan is dated today.
    static bool RenamePlan(Query& plans);
    static QString DefaultPlanName();
    static const QString DeletePlanQuestion;

private:
    void btnOKClick();
    void btnJiHua_DelClick();

    Query& m_plans;
    QueryTableModel* m_model;
    QString FJiHuaID;
};

// Asks for a plan; its JiHuaID, or empty text when cancelled. With an ID the plan dataset stands
// on that plan.
QString ChoosePlan(QWidget* parent = nullptr, Query* plans = nullptr);
