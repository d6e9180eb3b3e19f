#pragma once

#include <QString>

// Text rules shared by the recognition engines.
namespace OcrText {

// Han characters and full-width forms: Chinese sets no blank between them.
bool IsWide(QChar c);

// A line's pieces read separately (the detector splits a line at wide gaps) joined in reading
// order: directly between two wide characters, else with two spaces that mark the gap.
QString JoinPieces(const QString& left, const QString& right);

// "保存段落格式": the lines kept ("\r\n" between them, blank lines and blanks at their ends
// dropped); within a line, a run of two or more blanks (a gap, such as between answer options)
// becomes one full-width space, a single blank between two wide characters (engine noise) goes,
// and everything else stays.
QString KeptFormat(const QString& text);

} // namespace OcrText
