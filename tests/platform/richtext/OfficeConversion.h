#pragma once

#include <QString>

// LibreOffice as the outside reader of our RTF and DOCX files (interop tests).
namespace OfficeConversion {
// soffice and pdfimages are installed.
bool Available();
// Converts input into outDir with a fresh LibreOffice profile of its own; returns the path of the
// converted file, or an empty string with the tool's output in log.
QString Convert(const QString& input, const QString& target, const QString& outDir, QString* log);
// Plain text of a document ("txt:Text (encoded):UTF8").
QString ToText(const QString& input, const QString& outDir, QString* log);
// Number of pictures in a PDF, as pdfimages -list reports them; -1 on failure.
int PdfImageCount(const QString& pdf);
} // namespace OfficeConversion
