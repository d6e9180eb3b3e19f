/*
 * Entry point of quirectl: it sets up the shared command-line parser, builds its help text from
 * the command list, and handles what ends the program early. It then starts a windowless GUI
 * application, because image commands need fonts and painting, installs the Chinese font
 * substitutions and hands the remaining arguments to the command dispatcher. The exit code is the
 * command's.
 */
#include "cli/CliCommand.h"
#include "core/ChineseFaces.h"
#include "core/ProgramCommandLine.h"
#include "platform/imaging/PictureLimits.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv) {
    ProgramCommandLine commandLine(QStringLiteral("quirectl"), QStringLiteral(QUIRE_VERSION),
                                   QStringLiteral("Command-line companion of quiredesk."));
    // Everything from the command's name on belongs to the command.
    commandLine.parser().setOptionsAfterPositionalArgumentsMode(
        QCommandLineParser::ParseAsPositionalArguments);
    QString help;
    QTextStream helpStream(&help);
    // The command list's --help output is written into a string, with out and err both going
    // there, and becomes the program's help text.
    RunQuireCtl({QStringLiteral("--help")}, helpStream, helpStream);
    helpStream.flush();
    commandLine.setHelpText(help);
    // A value here means parsing has already ended the run, with that code.
    if (const std::optional<int> end = commandLine.parse(ProgramCommandLine::argumentsOf(argc, argv)))
        return *end;

    // A command-line tool never shows a window; image commands still need fonts and painting.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral(QUIRE_VERSION));
    ChineseFaces::install();
    PictureLimits::AllowJoinedPictures();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = RunQuireCtl(commandLine.parser().positionalArguments(), out, err);
    // The streams buffer, so they are flushed before the exit code is returned.
    out.flush();
    err.flush();
    return code;
}
