#include "cli/CliCommand.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // A command-line tool never shows a window; image commands still need fonts and painting.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = app.arguments();
    args.removeFirst();
    const int code = RunQuireCtl(args, out, err);
    out.flush();
    err.flush();
    return code;
}
