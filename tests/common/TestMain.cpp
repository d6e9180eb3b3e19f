// One main for the test programs of windows and widgets: a QApplication.
#include "common/RunTests.h"

#include <QApplication>

int main(int argc, char** argv) {
    return RunTests<QApplication>(argc, argv);
}
