/*
 * A small tool-window dialog that asks for one line of text. Enter always acts as 确定 and Esc is
 * swallowed, so only the 取消 button cancels. InputText fills it, runs it modally over the active
 * window and hands back the trimmed text.
 */
#include "ui/TfrmMyInputBox.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmMyInputBox::TfrmMyInputBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setWindowTitle(QStringLiteral("输入窗"));
    setObjectName(QStringLiteral("frmMyInputBox"));
    lblHint = new QLabel(this);
    txtEdtContent = new QLineEdit(this);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    // No auto-default button, so Enter reaches keyPressEvent instead of being taken by a focused
    // button.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addWidget(txtEdtContent);
    layout->addWidget(line);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(320);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmMyInputBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // Goes through the button's click so that the same accept path runs as for a mouse click.
        btnOK->click();
        return;
    case Qt::Key_Escape: // Esc does nothing here
        // Accepted without calling QDialog's handler, which would reject the dialog on Esc.
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QString InputText(const QString& caption, const QString& hint, const QString& defaultText) {
    TfrmMyInputBox box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.lblHint->setText(hint);
    box.txtEdtContent->setText(defaultText);
    box.txtEdtContent->selectAll();
    box.txtEdtContent->setFocus();
    if (box.exec() != QDialog::Accepted)
        return {};
    // Text made only of spaces comes back empty, the same as a cancel.
    return box.txtEdtContent->text().trimmed();
}
