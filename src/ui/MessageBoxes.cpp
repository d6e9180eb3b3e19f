#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return QMessageBox::No;
    }
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

void ShowError(const QString& text) {
    showBox(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok);
}

void ShowWarning(const QString& text) {
    showBox(QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Ok);
}

void ShowInfo(const QString& text) {
    showBox(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok);
}

bool AskYesNo(const QString& text) {
    return showBox(QMessageBox::Warning, QStringLiteral("提示"), text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

SaveChoice askSaveDiscardCancel(const QString& text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return SaveChoice::Cancel;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Save)->setText(QStringLiteral("保存"));
    box.button(QMessageBox::Discard)->setText(QStringLiteral("不保存"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return SaveChoice::Save;
    case QMessageBox::Discard:
        return SaveChoice::Discard;
    default:
        return SaveChoice::Cancel;
    }
}
