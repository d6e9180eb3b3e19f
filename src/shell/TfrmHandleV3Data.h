#pragma once

#include <QDialog>

class Connection;
class Query;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QStringListModel;
class QTableView;

// "V3数据升级处理": the user completes grade, semester and subject of the categories of a
// previous-version archive. The grid edits a copy of the imported FenLei rows; "确定" writes them,
// checks them and maps them onto the main categories (V3CategoryUpgrade).
class TfrmHandleV3Data : public QDialog {
    Q_OBJECT
public:
    // The lists are the shared drop-down lists of grades, semesters and subjects.
    TfrmHandleV3Data(Query& importFenLei, Connection& conMain, QStringListModel* nianJi,
                     QStringListModel* xueQi, QStringListModel* xueKe, QWidget* parent = nullptr);

    QLabel* lblHint;
    QTableView* grdFenLei;
    QStandardItemModel* model;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    enum Column { colNianJi, colXueQi, colXueKe, colMingCheng, colFenLeiID };

    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadRows();
    void writeRows();
    void moveToNextCell();

    Query& m_query;
    Connection& m_conMain;
};
