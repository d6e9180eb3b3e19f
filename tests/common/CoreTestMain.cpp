// The main of the notebook core's test programs: no widget, so no QApplication; a QGuiApplication
// for pictures and fonts.
#include "common/RunTests.h"

#include <QGuiApplication>

int main(int argc, char** argv) {
    return RunTests<QGuiApplication>(argc, argv);
}
