#pragma once

#include "core/NavQuery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Sets up to four properties of the ticked questions at once.
class TfrmBatch_ChangeProperties : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBatch_ChangeProperties(QWidget* parent = nullptr);

    // What the user ticked and typed.
    struct Choice {
        bool level = false;
        int levelValue = 1;
        bool description = false;
        QString descriptionText;
        bool chuCuoYY = false;
        QString chuCuoYYText;
        bool tiXing = false;
        QString tiXingText;
    };
    // The assignment list ("ChuCuo=?,TiXing=?" with its values); empty when nothing is to change.
    // A ticked text property with an empty value is skipped.
    static SqlStatement BuildAssignments(const Choice& choice);

    Choice choice() const;
    SqlStatement updateSQLContent() const { return BuildAssignments(choice()); }

    QCheckBox* chkLevel;
    QSpinBox* spinEdtLevel;
    QCheckBox* chkDescription;
    QLineEdit* txtEdtDescription;
    QCheckBox* chkChuCuoYY;
    QComboBox* cbbChuCuoYY;
    QCheckBox* chkTiXing;
    QComboBox* cbbTiXing;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    // Enter moves on to the next control, as Tab does; it never closes the dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
