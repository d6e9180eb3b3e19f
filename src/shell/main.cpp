#include "shell/QuireApplication.h"
#include "shell/StartUp.h"
#include "shell/TfrmQuireMain.h"

#include <QDateTime>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QuireApplication app(argc, argv);
    app.loadChineseTranslations();
    StartUp program({});
    if (program.create() != StartUp::Outcome::Run)
        return 0;
    TfrmQuireMain* window = program.mainWindow();
    // The start-up benchmark: report when the window is on screen and end.
    if (qEnvironmentVariableIsSet("QUIRE_BENCH_SHOWN")) {
        QObject::connect(window, &TfrmQuireMain::firstShown, &app, [&app] {
            std::printf("shown %lld\n", QDateTime::currentMSecsSinceEpoch());
            std::fflush(stdout);
            app.quit();
        });
    }
    window->showMaximized();
    return app.exec();
}
