#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The recognition test set: exam lines (prose, formulas, A–D options) rendered as a screen shows
// them, in two fonts, four sizes, on white and on grey noisy paper. The pictures are committed in
// tests/ocr/examlines (make_exam_lines writes them), so a font update cannot move the figures.
namespace ExamLines {

extern const QStringList kLines;
extern const QStringList kFonts;     // "Noto Sans CJK SC", "Noto Serif CJK SC"
extern const QList<int> kPixelSizes; // 14, 16, 20, 24

struct Sample {
    int line = 0; // index in kLines
    QString font;
    int pixelSize = 0;
    bool noisy = false;
    QString fileName() const; // e.g. "07-serif-14-noisy.png"
};

QList<Sample> AllSamples();
// One line drawn with a margin of half its size; noisy paper is grey with a fixed-seed speckle.
QImage Render(const Sample& sample);
// The committed picture of a sample (from QUIRE_SOURCE_DIR).
QImage Load(const Sample& sample);

// Character error rate of a reading: edit distance over the truth's length, both folded by NFKC
// (full-width and half-width forms count as equal) and without whitespace.
struct Errors {
    qsizetype edits = 0;
    qsizetype length = 0;
    double rate() const { return length ? double(edits) / double(length) : 0.0; }
    Errors& operator+=(const Errors& o) {
        edits += o.edits;
        length += o.length;
        return *this;
    }
};
Errors Compare(const QString& truth, const QString& reading);

} // namespace ExamLines
