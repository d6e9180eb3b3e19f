#include "shell/CaptureCommands.h"
#include "shell/QuireApplication.h"
#include "shell/StartUp.h"
#include "shell/TfrmQuireMain.h"

#include <QDateTime>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {
// `--capture question|answer|annex`: the capture a desktop shortcut asks for, started once the
// window is up; -1 without the option.
int captureTagFromArguments(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--capture"));
    if (at < 0 || at + 1 >= arguments.size())
        return -1;
    const QString kind = arguments.at(at + 1);
    if (kind == QLatin1String("question"))
        return CaptureCommands::TagOf(CaptureCommands::C_TiMu);
    if (kind == QLatin1String("answer"))
        return CaptureCommands::TagOf(CaptureCommands::C_DaAn);
    if (kind == QLatin1String("annex"))
        return CaptureCommands::TagOf(CaptureCommands::C_Annex);
    return -1;
}
} // namespace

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
    if (const int tag = captureTagFromArguments(app.arguments()); tag >= 0) {
        CaptureCommands* capture = program.captureCommands();
        QObject::connect(
            window, &TfrmQuireMain::firstShown, capture,
            [capture, tag] {
                QTimer::singleShot(0, capture, [capture, tag] { capture->CaptureExecute(tag); });
            },
            Qt::SingleShotConnection);
    }
    window->showMaximized();
    return app.exec();
}
