// quirectl as a user runs it.
#include "common/CoreTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(QuireCtl, HelpListsTheCommands) {
    const CtlRun r = RunQuireCtl({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("db-check DIR")) << r.out.toStdString();
    // Any non-zero code passes, so the exact exit code for an unknown command is left open.
    EXPECT_NE(RunQuireCtl({"no-such-command"}).code, 0);
}

TEST(QuireCtl, DbCheckCountsTheTables) {
    TestProgramFolder folder;
    // A fresh program folder's database has one JieGou row, one FenLei row and none in TiMu or
    // JiHua. The output is compared whole, so the table order and the newline after each count
    // both matter.
    const CtlRun r = RunQuireCtl({"db-check", folder.path()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "TiMu: 0\nJieGou: 1\nFenLei: 1\nJiHua: 0\n");
}

TEST(QuireCtl, DbCheckExplainsWhatIsWrong) {
    // Built with false, the folder has no database for db-check to find, and the reason goes to
    // stderr with exit code 1.
    TestProgramFolder empty(false);
    CtlRun r = RunQuireCtl({"db-check", empty.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("no database")) << r.err.toStdString();

    TestProgramFolder folder;
    // A key in QUIREDESK_DB_KEY that does not open the folder's database gives exit code 1, and
    // the error text must not repeat any part of that key.
    r = RunQuireCtl({"db-check", folder.path()}, {{"QUIREDESK_DB_KEY", "s3cr3t-key-value"}});
    EXPECT_EQ(r.code, 1);
    const QString err = r.err;
    EXPECT_TRUE(err.contains("cannot open")) << err.toStdString();
    EXPECT_FALSE(err.contains("s3cr3t")); // the key is never shown
}

TEST(QuireCtl, ReviewSimPrintsTheScheduleOfEachLineAndNamesABadOne) {
    QTemporaryDir dir;
    QFile log(dir.filePath("log.csv"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(
        "# two cards\nx,2026-01-05T20:00:00Z,3\ny,2026-01-05T20:00:00+08:00,1\nx,2026-01-08T20:00:00Z,3\n");
    log.close();
    // TZ is fixed to UTC so the printed times do not depend on the machine's zone. Each output
    // line repeats its input fields and appends a due time in UTC, two decimals and a whole
    // number. The line with its own offset comes out normalised to Z.
    CtlRun r = RunQuireCtl({"review-sim", log.fileName()}, {{"TZ", "UTC"}});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "x,2026-01-05T20:00:00Z,3,2026-01-08T20:00:00Z,2.3065,2.1181,3\n"
                     "y,2026-01-05T20:00:00+08:00,1,2026-01-06T12:00:00Z,0.2120,6.4133,1\n"
                     "x,2026-01-08T20:00:00Z,3,2026-01-22T20:00:00Z,13.8269,2.1112,14\n");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // The second line has no time part, and review-sim must exit 1 and name that line, counting
    // from one.
    log.write("x,2026-01-05T20:00:00Z,3\nx,2026-01-06,9\n");
    log.close();
    r = RunQuireCtl({"review-sim", log.fileName()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("line 2")) << r.err.toStdString();
}

// In UTC the days between reviews are the reference's: every line of the committed logs comes out
// as the published model gives it.
TEST(QuireCtl, ReviewSimInUtcEqualsTheReference) {
    // Each committed log is run in UTC. The expected file's blank and #-comment lines are dropped
    // and the rest are trimmed before they are compared with the output lines, with empty lines
    // skipped.
    for (const char* log : {"review-log", "review-random"}) {
        SCOPED_TRACE(log);
        const QString data = SourceDir() + "/tests/core/data/" + QString::fromLatin1(log);
        const CtlRun r = RunQuireCtl({"review-sim", data + ".csv"}, {{"TZ", "UTC"}});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        QFile expected(data + ".expected.csv");
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList lines;
        for (const QString& line : QString::fromUtf8(expected.readAll()).split(u'\n'))
            if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
                lines << line.trimmed();
        EXPECT_EQ(r.out.split(u'\n', Qt::SkipEmptyParts), lines);
    }
}

// The command-line companion runs on the notebook core alone: no widget library is loaded with it.
TEST(QuireCtl, LoadsNoWidgetLibrary) {
    // ldd lists every shared library the loader would resolve for the binary, indirect ones
    // included. So a widget library pulled in through any dependency also fails the test.
    QProcess ldd;
    ldd.start("ldd", {OutputDir() + "/quirectl"});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    ASSERT_EQ(ldd.exitCode(), 0);
    const QString libraries = QString::fromUtf8(ldd.readAllStandardOutput());
    EXPECT_TRUE(libraries.contains("libQt6Gui")) << libraries.toStdString(); // the list is the real one
    EXPECT_FALSE(libraries.contains("libQt6Widgets")) << libraries.toStdString();
    EXPECT_FALSE(libraries.contains("libQt6PrintSupport")) << libraries.toStdString();
}
