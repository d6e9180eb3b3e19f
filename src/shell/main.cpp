/*
 * Reads the command line and turns the --capture and --import options into start-up options. It
 * then creates the application and hands those options to StartUp, whose create() outcome decides
 * whether this process goes on to show a main window and run the event loop. The options are
 * checked before any application object exists, so a bad option ends the process with a message on
 * stderr and exit code 2.
 */
#include "core/ProgramCommandLine.h"
#include "shell/CaptureCommands.h"
#include "shell/QuireApplication.h"
#include "shell/StartUp.h"
#include "shell/TfrmQuireMain.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    ProgramCommandLine commandLine(QStringLiteral("quiredesk"), QStringLiteral(QUIRE_VERSION),
                                   QStringLiteral("翠岚思笺错题本: the mistake notebook."));
    const QCommandLineOption capture(
        QStringLiteral("capture"),
        QStringLiteral("Start a capture of this kind in the running quiredesk (as F2, F3, F5), starting "
                       "quiredesk first when none runs."),
        QStringLiteral("question|answer|annex"));
    commandLine.parser().addOption(capture);
    const QCommandLineOption import(
        QStringLiteral("import"),
        QStringLiteral("Make a new question of this picture or PDF file in the running quiredesk (a PDF "
                       "asks which page), starting quiredesk first when none runs."),
        QStringLiteral("FILE"));
    commandLine.parser().addOption(import);
    // When parsing yields an exit code, the program ends with it here.
    if (const std::optional<int> end = commandLine.parse(ProgramCommandLine::argumentsOf(argc, argv)))
        return *end;
    StartUp::Options options;
    if (commandLine.parser().isSet(capture)) {
        // The kind given on the command line becomes a capture tag; a kind that TagOfKind does not
        // recognise ends the program with code 2.
        const std::optional<int> tag = CaptureCommands::TagOfKind(commandLine.parser().value(capture));
        if (!tag) {
            std::fprintf(stderr, "quiredesk: --capture takes question, answer or annex\n");
            return 2;
        }
        options.captureTag = *tag;
    }
    if (commandLine.parser().isSet(import)) {
        // The two options exclude each other. The capture kind is checked first, so a wrong kind
        // is reported even when --import is also given.
        if (commandLine.parser().isSet(capture)) {
            std::fprintf(stderr, "quiredesk: --import and --capture cannot be given together\n");
            return 2;
        }
        // The running copy may run in another folder: it gets the whole path.
        options.importFile = QFileInfo(commandLine.parser().value(import)).absoluteFilePath();
    }

    QuireApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(QUIRE_VERSION));
    app.loadChineseTranslations();
    StartUp program(options);
    // Any outcome other than Run ends the process with code 0 without entering the event loop.
    if (program.create() != StartUp::Outcome::Run)
        return 0;
    TfrmQuireMain* window = program.mainWindow();
    // The start-up benchmark: report when the window is on screen and end.
    if (qEnvironmentVariableIsSet("QUIRE_BENCH_SHOWN")) {
        // Connected before showMainWindow, so a firstShown sent while showing is still caught; the
        // printed time is in milliseconds since the epoch.
        QObject::connect(window, &TfrmQuireMain::firstShown, &app, [&app] {
            std::printf("shown %lld\n", QDateTime::currentMSecsSinceEpoch());
            std::fflush(stdout);
            app.quit();
        });
    }
    program.showMainWindow();
    return app.exec();
}
