#pragma once

#include <QImage>
#include <QString>

// Where lumiscope puts what a paper tool made of the shown file: a PNG beside the original, under
// the original's name with the tool's word ("名字-拉直.png", "paper-第3页-去除笔迹.png"), never over
// a file that is there ("名字-拉直(2).png", (3)…). The original is never written.
class ResultBeside {
public:
    // The free name for the result of `original` (page `pdfPage` from 0 of a PDF; -1 for a picture).
    static QString freeName(const QString& original, int pdfPage, const QString& toolWord);
    // Writes the picture there; the path written. Throws AppError with the pupil's message when the
    // folder takes no file (nothing is left behind then).
    static QString save(const QImage& picture, const QString& original, int pdfPage, const QString& toolWord);
};
