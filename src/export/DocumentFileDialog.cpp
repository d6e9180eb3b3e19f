/*
 * Opens Qt's own file dialog (never the native one) to pick a single document file to save or
 * open. prepare gives every dialog the same setup, and ask runs a plain dialog with one filter and
 * returns the first selected path. AskSaveDocument instead uses SaveDocumentDialog. When the user
 * accepts, it rewrites the typed name to the one DocumentSaveChoice::Decide settles on, before the
 * base dialog checks for an existing file. The returned choice is read from the dialog only after
 * exec has returned.
 */
#include "export/DocumentFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

namespace {
// Settles the name before the dialog accepts it, so that the dialog's own question about
// replacing an existing file is asked about the file that will be written.
class SaveDocumentDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // An empty selection gives a default-constructed choice: the native format and an empty file.
    // Otherwise the format comes from the filter text currently selected.
    DocumentSaveChoice choice() const {
        const QStringList files = selectedFiles();
        if (files.isEmpty())
            return {};
        return DocumentSaveChoice::Decide(files.constFirst(),
                                          DocumentSaveChoice::FormatOfFilterText(selectedNameFilter()));
    }

    void accept() override {
        const QStringList files = selectedFiles();
        // Only a single selection that is not a folder gets a settled name; accepting a folder
        // reaches the base accept unchanged.
        if (files.size() == 1 && !QFileInfo(files.constFirst()).isDir()) {
            const QString file = choice().file;
            // The name box keeps what the pupil typed while it has the focus (selectFile leaves it
            // alone then): the settled name goes there, whole.
            auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // For example, "/home/a/notes" under the docx filter settles to "/home/a/notes.docx".
            // Because the two differ, the settled name goes into the name box, or through
            // selectFile when no box of that object name exists.
            if (file != files.constFirst() && name)
                name->setText(file);
            else if (file != files.constFirst())
                selectFile(file);
        }
        // The base accept runs after the rename, so its existing-file check and the selected files
        // both see the settled name.
        QFileDialog::accept();
    }
};

void prepare(QFileDialog& dialog, QFileDialog::AcceptMode mode, const QStringList& filters,
             const QString& defaultName) {
    dialog.setObjectName(QStringLiteral("documentFileDialog"));
    // The accept override looks for the child "fileNameEdit", which only Qt's own dialog has.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Opening needs a file that exists, while saving accepts any name.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    if (!defaultName.isEmpty())
        dialog.selectFile(defaultName);
}

QString ask(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filterName, const QString& pattern,
            const QString& defaultSuffix, const QString& defaultName) {
    QFileDialog dialog(parent);
    prepare(dialog, mode, {QStringLiteral("%1 (%2)").arg(filterName, pattern)}, defaultName);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

QString DocumentFileDialog::AskSaveFile(QWidget* parent, const QString& filterName, const QString& pattern,
                                        const QString& defaultSuffix, const QString& defaultName) {
    return ask(parent, QFileDialog::AcceptSave, filterName, pattern, defaultSuffix, defaultName);
}

DocumentSaveChoice DocumentFileDialog::AskSaveDocument(QWidget* parent, const QString& defaultName) {
    SaveDocumentDialog dialog(parent);
    QStringList filters;
    for (const DocumentSaveChoice::Filter& f : DocumentSaveChoice::Filters())
        filters << DocumentSaveChoice::FilterText(f.format);
    prepare(dialog, QFileDialog::AcceptSave, filters, defaultName);
    // Cancelling gives a default choice whose file is empty, which is how callers can tell.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.choice();
}

QString DocumentFileDialog::AskOpenFile(QWidget* parent, const QString& filterName, const QString& pattern) {
    return ask(parent, QFileDialog::AcceptOpen, filterName, pattern, {}, {});
}
