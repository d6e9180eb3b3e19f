#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QTextDocument;

// Documents as the workspace builds them, for the writer and reader tests.
namespace SampleDocument {
// A picture with a pattern, so that a changed pixel shows.
QImage Picture(int width, int height, QColor base);
// Title, numbered line with headings in red 黑体, Chinese body text, tricky characters,
// indented paragraph with 150 % line spacing, italic/underline/strike, super/subscript, an
// empty paragraph, two pictures (one scaled), a bullet list.
std::unique_ptr<QTextDocument> Full(bool withList = true);
// Adds picture `name` at the cursor position at the end of the document.
void AppendPicture(QTextDocument& document, const QString& name, const QImage& image, double width = 0,
                   double height = 0);
// An 8×8 SVG whose <image> pulls in the local picture file: what a reader must never render.
QByteArray SvgPullingIn(const QString& pictureFile);
// Chinese text, a title and the given number of pictures, nothing else.
std::unique_ptr<QTextDocument> TitleLinesAndPictures(int pictures);
} // namespace SampleDocument
