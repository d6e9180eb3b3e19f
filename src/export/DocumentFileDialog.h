#pragma once

#include "export/DocumentSaveChoice.h"

#include <QString>

class QWidget;

// The file dialogs of the document workspace: Qt's own dialog (the same on every desktop and
// answerable in tests), with a filter of one document kind.
class DocumentFileDialog {
public:
    // A file to save to, or empty when cancelled. filterName and pattern give "name (*.ext)";
    // the suffix is added when the user types a name without one.
    static QString AskSaveFile(QWidget* parent, const QString& filterName, const QString& pattern,
                               const QString& defaultSuffix, const QString& defaultName = {});
    // A file to save a document to, in one of the workspace's formats (see DocumentSaveChoice);
    // an empty file when cancelled. An existing file is replaced only after the dialog asked.
    static DocumentSaveChoice AskSaveDocument(QWidget* parent, const QString& defaultName);
    static QString AskOpenFile(QWidget* parent, const QString& filterName, const QString& pattern);
};
