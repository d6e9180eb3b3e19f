#pragma once

#include <QImage>
#include <QSizeF>
#include <QStringList>

// A printed exam page made by the tests: black Chinese question lines (Noto Serif CJK SC) and a few
// ruled lines on white paper, drawn with QPainter.
namespace ExamPage {
inline constexpr QSizeF A4{210.0, 297.0}; // millimetres

// The question lines printed on the page, one per text line.
QStringList lines();
// The page at `dpi` dots per inch; `lines` from the top, in `fontPixels` high characters.
QImage render(QSizeF millimetres = A4, double dpi = 100, const QStringList& text = lines(),
              int fontPixels = 0);
// Where line `index` of render's text stands on the page (for cutting a line out, or inking it).
QRect lineRect(QSize page, int index, int fontPixels = 0);
} // namespace ExamPage
