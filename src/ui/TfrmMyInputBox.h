#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input box behind InputText.
class TfrmMyInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMyInputBox(QWidget* parent = nullptr);

    QLabel* lblHint;
    QLineEdit* txtEdtContent;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// Shows the input box modally; the trimmed text on OK, empty on cancel (callers take empty as cancel).
QString InputText(const QString& caption, const QString& hint, const QString& defaultText = {});
