#pragma once

#include <QDialog>

class Query;
class QPushButton;
class QTableView;
class QueryTableModel;

// Merges ticked categories into the first ticked one.
class TfrmMergeFenLei : public QDialog {
    Q_OBJECT
public:
    // Lists the categories of the given dataset (the navigation panel's qryFenLei).
    explicit TfrmMergeFenLei(Query& categories, QWidget* parent = nullptr);

    bool dataChanged = false; // a merge has changed the database

    QTableView* tbViewFenLei;
    QPushButton* btnMerge;
    QPushButton* btnClose;
    QueryTableModel& model() const { return *m_model; }
    static int grdColSel_FenLei() { return 2; }

    void actMergeExecute();

private:
    Query& m_categories;
    QueryTableModel* m_model;
};
