// Writes the recognition test set's pictures: make_exam_lines FOLDER (tests/ocr/examlines).
#include "ExamLines.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // A GUI application must exist before the fonts can be measured and drawn.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_exam_lines FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // This creates the folder and any missing parents.
    folder.mkpath(QStringLiteral("."));
    for (const ExamLines::Sample& sample : ExamLines::AllSamples())
        if (!ExamLines::Render(sample).save(folder.filePath(sample.fileName())))
            return 1;
    return 0;
}
