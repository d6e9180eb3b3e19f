#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// PDF files made by the tests. The exam paper's pages differ at a glance: page n holds a wide bar
// and a big digit n, both in PdfFixture::colour(n), under a black frame and a line of black text.
namespace PdfFixture {
// The colour of page `page` (from 0): red, blue, green, then around again.
QColor colour(int page);
// Where the bar stands, as fractions of the page (left, top, width, height).
inline constexpr double BarLeft = 0.1, BarTop = 0.08, BarWidth = 0.8, BarHeight = 0.2;
// The colour in the middle of the bar of a picture of a whole (unturned) page.
QColor barColour(const QImage& page);
// An A4 exam paper of `pages` pages, written with QPdfWriter; returns the path.
QString writeExamPaper(const QString& path, int pages);
// A well-formed PDF whose page tree is empty (written by hand: no writer makes one).
QString writeWithoutPages(const QString& path);
// The first `bytes` bytes of the file `from` (a download broken off); returns the path.
QString writeCut(const QString& from, const QString& path, qint64 bytes);
// `from` locked with a password by qpdf (scripts/deps.sh --test installs it); returns the path, or
// an empty text when qpdf is missing.
QString writeLocked(const QString& from, const QString& path);
// Bytes that are no PDF at all under a PDF name (optionally starting like one).
QString writeGarbage(const QString& path, bool pdfHeader);
} // namespace PdfFixture
