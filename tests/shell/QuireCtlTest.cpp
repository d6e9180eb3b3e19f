// quirectl as a user runs it.
#include "common/TestSupport.h"

#include <gtest/gtest.h>

TEST(QuireCtl, HelpListsTheCommands) {
    const CtlRun r = RunQuireCtl({"--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("db-check DIR")) << r.out.toStdString();
    EXPECT_NE(RunQuireCtl({"no-such-command"}).code, 0);
}

TEST(QuireCtl, DbCheckCountsTheTables) {
    TestProgramFolder folder;
    const CtlRun r = RunQuireCtl({"db-check", folder.path()});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "TiMu: 0\nJieGou: 1\nFenLei: 1\nJiHua: 0\n");
}

TEST(QuireCtl, DbCheckExplainsWhatIsWrong) {
    TestProgramFolder empty(false);
    CtlRun r = RunQuireCtl({"db-check", empty.path()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("no database")) << r.err.toStdString();

    TestProgramFolder folder;
    r = RunQuireCtl({"db-check", folder.path()}, {{"QUIREDESK_DB_KEY", "s3cr3t-key-value"}});
    EXPECT_EQ(r.code, 1);
    const QString err = r.err;
    EXPECT_TRUE(err.contains("cannot open")) << err.toStdString();
    EXPECT_FALSE(err.contains("s3cr3t")); // the key is never shown
}
