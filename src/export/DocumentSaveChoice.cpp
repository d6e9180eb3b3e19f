/*
 * Keeps one fixed table of the save formats and converts between a format, its filter text as a
 * file dialog shows it, and a file name. Decide settles the format and the final name from what
 * was typed, with the dialog's filter as the fallback.
 */
#include "export/DocumentSaveChoice.h"

#include <QFileInfo>

const QList<DocumentSaveChoice::Filter>& DocumentSaveChoice::Filters() {
    static const QList<Filter> filters = {
        {DocumentFormat::Native, QStringLiteral("思笺默认格式"), QStringLiteral("rvf")},
        {DocumentFormat::Rtf, QStringLiteral("富文本文档"), QStringLiteral("rtf")},
        {DocumentFormat::Docx, QStringLiteral("word文档（2007以上）"), QStringLiteral("docx")},
    };
    return filters;
}

const DocumentSaveChoice::Filter& DocumentSaveChoice::FilterOf(DocumentFormat format) {
    for (const Filter& f : Filters())
        if (f.format == format)
            return f;
    // A format missing from the table falls back to the first filter, the native one.
    return Filters().constFirst();
}

QString DocumentSaveChoice::FilterText(DocumentFormat format) {
    const Filter& f = FilterOf(format);
    return QStringLiteral("%1 (*.%2)").arg(f.name, f.suffix);
}

DocumentFormat DocumentSaveChoice::FormatOfFilterText(const QString& text) {
    for (const Filter& f : Filters())
        if (text == FilterText(f.format))
            return f.format;
    return DocumentFormat::Native;
}

DocumentSaveChoice DocumentSaveChoice::Decide(const QString& typedFile, DocumentFormat chosenFilter) {
    // Only the file's own name counts: a dot in a folder name is no extension.
    const QString suffix = QFileInfo(typedFile).suffix();
    // The match ignores case: "a.RTF" gives Rtf and keeps the name unchanged. An empty suffix
    // never matches.
    for (const Filter& f : Filters())
        if (!suffix.isEmpty() && suffix.compare(f.suffix, Qt::CaseInsensitive) == 0)
            return {f.format, typedFile};
    const Filter& chosen = FilterOf(chosenFilter);
    // "report." under the docx filter gives "report.docx", not "report..docx". "notes.txt" under
    // rtf gives "notes.txt.rtf".
    const QString dot = typedFile.endsWith(u'.') ? QString() : QStringLiteral(".");
    return {chosen.format, typedFile + dot + chosen.suffix};
}
