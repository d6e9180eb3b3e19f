// Each program starts, shows its window and quits normally, as a pupil's session does: exit code 0,
// nothing reported on the way out (in the sanitizer build a memory error or undefined behaviour
// ends the program with a report), and quiredesk writes its configuration last.
#include "common/TestSupport.h"
#include "core/Consts.h"
#include "ui/GuardedApplication.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Run {
    bool finished = false;
    int code = -1;
    QString err;
};

Run runToQuit(const QString& program, const TestProgramFolder& folder) {
    const QString from = OutputDir() + u'/' + program;
    const QString to = folder.file(program);
    QFile::copy(from, to);
    QFile::setPermissions(to, QFile::permissions(from));
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("TMPDIR", home.path()); // sockets and locks of this run only
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert(GuardedApplication::QuitAfterVariable, "2500");
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder.path());
    p.start(to, {});
    Run run;
    run.finished = p.waitForFinished(60000);
    if (!run.finished)
        p.kill();
    run.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

void expectCleanQuit(const Run& run) {
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << qPrintable(run.err);
    for (const char* report : {"Sanitizer", "runtime error:", "SUMMARY:"})
        EXPECT_FALSE(run.err.contains(QLatin1String(report))) << qPrintable(run.err);
}
} // namespace

TEST(CleanExit, QuiredeskStartsAndQuitsAndWritesItsConfiguration) {
    TestProgramFolder folder;
    QFile::remove(folder.file(Consts::ConfigFile));
    expectCleanQuit(runToQuit(QStringLiteral("quiredesk"), folder));
    EXPECT_TRUE(QFile::exists(folder.file(Consts::ConfigFile)));
}

TEST(CleanExit, LumiscopeStartsAndQuits) {
    TestProgramFolder folder(false);
    expectCleanQuit(runToQuit(QStringLiteral("lumiscope"), folder));
}
