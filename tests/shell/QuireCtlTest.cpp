// quirectl as a user runs it.
#include "common/TestSupport.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {
struct CtlRun {
    int code;
    QString out, err;
};
CtlRun quirectl(const QStringList& args) {
    QProcess p;
    p.start(OutputDir() + "/quirectl", args);
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
} // namespace

TEST(QuireCtl, HelpListsTheCommands) {
    const CtlRun r = quirectl({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("db-check DIR")) << r.out.toStdString();
    EXPECT_NE(quirectl({"no-such-command"}).code, 0);
}

TEST(QuireCtl, DbCheckCountsTheTables) {
    TestProgramFolder folder;
    const CtlRun r = quirectl({"db-check", folder.path()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "TiMu: 0\nJieGou: 1\nFenLei: 1\nJiHua: 0\n");
}

TEST(QuireCtl, DbCheckExplainsWhatIsWrong) {
    TestProgramFolder empty(false);
    CtlRun r = quirectl({"db-check", empty.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("no database")) << r.err.toStdString();

    TestProgramFolder folder;
    QProcess p;
    p.setProgram(OutputDir() + "/quirectl");
    p.setArguments({"db-check", folder.path()});
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("QUIREDESK_DB_KEY", "s3cr3t-key-value");
    p.setProcessEnvironment(env);
    p.start();
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains("cannot open")) << err.toStdString();
    EXPECT_FALSE(err.contains("s3cr3t")); // the key is never shown
}
