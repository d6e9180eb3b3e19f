#pragma once

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabBar;

// "系统参数设置": the editor of the five constant lists (reasons, question types, grades, semesters,
// subjects), one item per line. Lists are stored when their tab is left and on OK; Cancel drops only
// the edits of the current tab. Below them, the pen colours 去除笔迹 takes away, stored on OK; one
// at least stays ticked.
class TfrmSysParams : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSysParams(QWidget* parent = nullptr);

    // The configuration property each tab edits, in tab order.
    static const QStringList& TabProperties();

    QTabBar* tabCtrlParams;
    QPlainTextEdit* mmoParams;
    // 红色, 蓝色, 绿色, 紫色, in InkColour order.
    QList<QCheckBox*> chkInkColours;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void loadTab(int index);
    void storeTab(int index);
    // The last ticked colour cannot be unticked.
    void keepOneColour();
    int m_tab = -1;
};
