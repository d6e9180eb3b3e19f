// The three programs' --help and --version on a terminal without any display, and wrong arguments.
#include "common/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
// One run's result: code is the exit code when the process ended normally, and -1 after a crash or
// a kill; both streams are decoded as UTF-8.
struct Outcome {
    int code = -1;
    QString out, err;
};

Outcome run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With no display variables the programs must answer these options from a bare terminal, so
    // any argument handling that needs a display fails here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    p.setProcessEnvironment(env);
    p.start(OutputDir() + u'/' + program, args);
    // After 20 s the process is killed, which makes exitStatus a crash exit and the code -1.
    if (!p.waitForFinished(20000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

struct ProgramCase {
    const char* program;
    QStringList helpMentions; // what its help must list
};
// Each program's help must contain every listed text; quirectl's list names its commands, not the
// options.
const ProgramCase kPrograms[] = {
    {"quiredesk", {"--help", "--version", "--capture <question|answer|annex>", "--import <FILE>"}},
    {"lumiscope", {"--help", "--version", "FILE"}},
    {"quirectl", {"db-check DIR", "bleach"}},
};
} // namespace

TEST(CommandLine, VersionPrintsTheProjectVersion) {
    for (const ProgramCase& c : kPrograms) {
        for (const char* option : {"--version", "-v"}) {
            const Outcome r = run(c.program, {option});
            EXPECT_EQ(r.code, 0) << c.program << ' ' << option << ": " << r.err.toStdString();
            // The whole output must match exactly: the program name, one space, QUIRE_VERSION and
            // a single newline, with nothing else on stdout.
            EXPECT_EQ(r.out, QStringLiteral("%1 %2\n").arg(c.program, QUIRE_VERSION)) << c.program;
        }
    }
}

TEST(CommandLine, HelpListsTheOptions) {
    for (const ProgramCase& c : kPrograms) {
        const Outcome r = run(c.program, {"--help"});
        EXPECT_EQ(r.code, 0) << c.program << ": " << r.err.toStdString();
        for (const QString& mention : c.helpMentions)
            EXPECT_TRUE(r.out.contains(mention)) << c.program << " lacks " << mention.toStdString() << "\n"
                                                 << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("-platform")) << c.program; // Qt's own options stay out of the list
    }
}

TEST(CommandLine, WrongArgumentsEndWithAnErrorBeforeAnyWindow) {
    const struct {
        const char* program;
        QStringList args;
        const char* says;
    } cases[] = {
        {"quiredesk", {"--capture", "picture"}, "question, answer or annex"},
        {"quiredesk", {"--capture"}, "Missing value"},
        {"quiredesk", {"--import"}, "Missing value"},
        {"quiredesk", {"--import", "a.png", "--capture", "question"}, "cannot be given together"},
        {"quiredesk", {"--no-such-option"}, "Unknown option"},
        {"lumiscope", {"--no-such-option"}, "Unknown option"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.program, c.args);
        // Every usage error exits with 2, and the reason must appear on stderr; with no display
        // set, a program that tried to open a window would not end this way.
        EXPECT_EQ(r.code, 2) << c.program << ' ' << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}
