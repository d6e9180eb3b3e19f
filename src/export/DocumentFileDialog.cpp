#include "export/DocumentFileDialog.h"

#include <QFileDialog>

namespace {
QString ask(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filterName, const QString& pattern,
            const QString& defaultSuffix, const QString& defaultName) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("documentFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("%1 (%2)").arg(filterName, pattern));
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    if (!defaultName.isEmpty())
        dialog.selectFile(defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString DocumentFileDialog::AskSaveFile(QWidget* parent, const QString& filterName, const QString& pattern,
                                        const QString& defaultSuffix, const QString& defaultName) {
    return ask(parent, QFileDialog::AcceptSave, filterName, pattern, defaultSuffix, defaultName);
}

QString DocumentFileDialog::AskOpenFile(QWidget* parent, const QString& filterName, const QString& pattern) {
    return ask(parent, QFileDialog::AcceptOpen, filterName, pattern, {}, {});
}
