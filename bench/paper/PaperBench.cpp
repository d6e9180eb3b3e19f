// bench_paper: 拉直页面 and 去除笔迹 against OpenCV doing the same steps.
#include "Compare.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv); // the fixtures draw text
    return RunComparisons(
        argc, argv,
        {{"straighten 12 MP photo", "BM_StraightenOurs", "BM_StraightenOpenCv", "OpenCV", 1.0},
         {"remove ink A4 page", "BM_RemoveInkOurs", "BM_RemoveInkOpenCv", "OpenCV", 1.0}});
}
