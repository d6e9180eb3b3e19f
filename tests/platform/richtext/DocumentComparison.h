#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <ostream>
#include <vector>

// Readable text in GoogleTest messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

class QTextDocument;

// Test helpers that compare documents.
namespace DocumentComparison {
// Everything: default font, root frame, every block's format, character format and list,
// every run's text and character format, every picture's pixels. Reports each difference as a
// GoogleTest failure.
void ExpectIdentical(const QTextDocument& expected, const QTextDocument& actual);

// What a reader sees of a run: text and the visible character attributes.
struct Run {
    QString text;
    QString family;
    double pointSize = 0;
    bool bold = false, italic = false, underline = false;
    QColor color; // invalid: automatic
    QImage picture;
    QSizeF pictureSize;
    bool operator==(const Run& other) const;
};
struct Paragraph {
    Qt::Alignment alignment;
    std::vector<Run> runs;
};
std::vector<Paragraph> Visible(const QTextDocument& document);
// Same visible text, fonts, sizes, bold/italic/underline, colours, alignment and pictures.
void ExpectSameVisible(const QTextDocument& expected, const QTextDocument& actual);
QImage Normalised(const QImage& image);
} // namespace DocumentComparison
