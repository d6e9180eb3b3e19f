/*
 * Shows modal message boxes over the active window with fixed Chinese captions, and maps the
 * pressed button to a result. Every box goes through one of two helpers that first check for a
 * widget application. Without one, they log the text or return a fixed answer, so code running
 * without widgets gets No or the third choice instead of a box.
 */
#include "ui/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {
QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons) {
    // Under a plain QCoreApplication, the caption and text go to the warning log, and the answer
    // is No, so AskYesNo gives false.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
        return QMessageBox::No;
    }
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    // Application modality blocks every window of the program, even when there is no active window
    // to be the parent.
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

namespace {
// A warning with three answers of their own captions; the third is also Esc. Without a widget
// application: the third.
int askThree(const QString& text, const QString& first, const QString& second, const QString& third) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 2;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("提示"), text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // The standard buttons keep their roles and their default and Esc handling; only their
    // captions change.
    box.button(QMessageBox::Save)->setText(first);
    box.button(QMessageBox::Discard)->setText(second);
    box.button(QMessageBox::Cancel)->setText(third);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return 0;
    case QMessageBox::Discard:
        return 1;
    // Any other way of closing the box counts as the third answer.
    default:
        return 2;
    }
}
} // namespace

SaveChoice askSaveDiscardCancel(const QString& text) {
    static constexpr SaveChoice choices[] = {SaveChoice::Save, SaveChoice::Discard, SaveChoice::Cancel};
    // The helper's 0, 1 or 2 picks the enum value in button order.
    return choices[askThree(text, QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消"))];
}

VersionChoice askPageOrLibrary(const QString& text) {
    static constexpr VersionChoice choices[] = {VersionChoice::Page, VersionChoice::Library,
                                                VersionChoice::Cancel};
    return choices[askThree(text, QStringLiteral("用本页的"), QStringLiteral("用题库中的"),
                            QStringLiteral("取消"))];
}
