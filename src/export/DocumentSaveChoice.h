#pragma once

#include <QList>
#include <QString>

// The kinds of file the workspace writes a document as.
enum class DocumentFormat { Native, Rtf, Docx };

// What "另存为" writes: the format and the file name, decided from the name the pupil gave and the
// filter chosen in the dialog. A known extension in the name decides the format, whatever the
// filter says; a name without one (or with an unknown one) gets the chosen filter's extension, so
// the name always tells which format the file holds.
class DocumentSaveChoice {
public:
    struct Filter {
        DocumentFormat format;
        QString name;   // 思笺默认格式
        QString suffix; // rvf, without the dot
    };
    // The filters offered, the native format first.
    static const QList<Filter>& Filters();
    static const Filter& FilterOf(DocumentFormat format);
    // "name (*.suffix)" as a file dialog lists it, and back; an unknown text gives the native format.
    static QString FilterText(DocumentFormat format);
    static DocumentFormat FormatOfFilterText(const QString& text);

    DocumentFormat format = DocumentFormat::Native;
    QString file;

    static DocumentSaveChoice Decide(const QString& typedFile, DocumentFormat chosenFilter);
};
