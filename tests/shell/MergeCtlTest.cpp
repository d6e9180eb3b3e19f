// quirectl backup and merge, as a user runs them.
#include "BackupFixtures.h"
#include "core/Consts.h"
#include "core/ReviewStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

// Backup runs on one notebook and merge on another, each as a separate quirectl process. The merge
// must print its success text on standard output, keep TB under directory JB, and leave at least
// one file in the home notebook's backup folder, which is the safety copy made before merging.
TEST(MergeCtl, BackupThenMergeIntoAnotherNotebook) {
    TestNotebook other, home;
    other.addFenLei("FB", "高一上学期物理", "高一", "上学期", "物理");
    other.addJieGou("JB", "FB", "力学");
    other.addTiMu("TB", "JB", "题", PicturePng(120, 80, 1));
    QTemporaryDir dir;
    const QString archive = dir.filePath("b.zip");
    CtlRun r = RunQuireCtl({"backup", other.path(), archive});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    r = RunQuireCtl({"merge", home.path(), archive});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("导入成功！")) << r.out.toStdString();
    EXPECT_EQ(home.scalarText("select JieGouID from TiMu where TiMuID='TB'"), "JB");
    EXPECT_FALSE(QDir(home.file("backup")).entryList(QDir::Files).isEmpty());
}

// A key set by the pupil may hold any characters; every connection, the attached one of the merge
// included, takes its UTF-8 bytes.
TEST(MergeCtl, ANonAsciiKeyMerges) {
    // The key mixes Chinese, Cyrillic and accented Latin letters, so its UTF-8 bytes differ from
    // any single-byte encoding of the same text.
    const QByteArray key = QStringLiteral("错题本-ключ-ä").toUtf8();
    TestNotebook other, home;
    other.addFenLei("FB", "高一上学期物理", "高一", "上学期", "物理");
    other.addJieGou("JB", "FB", "力学");
    other.addTiMu("TB", "JB", "题", PicturePng(120, 80, 1));
    for (TestNotebook* nb : {&other, &home}) {
        // The key is passed with an explicit byte length, so every UTF-8 byte becomes part of the
        // key. Disconnecting afterwards leaves the database files to the quirectl processes.
        ASSERT_EQ(sqlite3_rekey(nb->con().handle(), key.constData(), int(key.size())), SQLITE_OK);
        nb->con().disconnect();
    }
    QTemporaryDir dir;
    const QString archive = dir.filePath("b.zip");
    // Both runs get the key as text through the environment and must turn it back into these same
    // bytes.
    const QMap<QString, QString> env{{"QUIREDESK_DB_KEY", QString::fromUtf8(key)}};
    CtlRun r = RunQuireCtl({"backup", other.path(), archive}, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    r = RunQuireCtl({"merge", home.path(), archive}, env);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Opening home with the raw bytes after the merge shows the merged notebook is still encrypted
    // under exactly that key.
    Connection con("check");
    con.connect(home.database(), key);
    EXPECT_EQ(con.scalar("select JieGouID from TiMu where TiMuID='TB'").toString(), "JB");
}

TEST(MergeCtl, AFolderWithoutAConfigurationFileYetBacksUpWithTheDefaults) {
    TestNotebook fresh;
    // Without its configuration file the folder looks like one that has never been configured.
    QFile::remove(fresh.file(Consts::ConfigFile));
    QTemporaryDir dir;
    const QString archive = dir.filePath("first.zip");
    const CtlRun r = RunQuireCtl({"backup", fresh.path(), archive});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QStringList names;
    // The configuration written into the archive must hold the defaults' Const section.
    for (const auto& [name, data] : ReadZip(archive)) {
        names << name;
        if (name == Consts::ConfigFile) {
            EXPECT_TRUE(data.contains("[Const]")) << data.constData();
        }
    }
    // The archive holds exactly the database and the configuration, in that order.
    EXPECT_EQ(names, QStringList({Consts::DatabaseFile, Consts::ConfigFile}));
}

TEST(MergeCtl, PreviousVersionNeedsTheProgram) {
    TestNotebook home;
    QTemporaryDir dir;
    // The previous version's database goes into the archive under its own file name rather than
    // Consts::DatabaseFile.
    CreatePreviousVersionDatabase(dir.filePath("Mindora_Quire.db"));
    const QString archive = dir.filePath("v3.zip");
    WriteZip(archive, {{"Mindora_Quire.db", ReadFile(dir.filePath("Mindora_Quire.db"))}});
    const QStringList before = home.content();
    const CtlRun r = RunQuireCtl({"merge", home.path(), archive});
    // Exit code 3 with V3 named in the error, and no change to the notebook: the command line does
    // not complete the old categories itself.
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("V3")) << r.err.toStdString();
    EXPECT_EQ(home.content(), before);
}

TEST(MergeCtl, RefusedArchiveSaysWhy) {
    TestNotebook home;
    QTemporaryDir dir;
    const QString archive = dir.filePath("evil.zip");
    // The entry's name climbs out of the folder it would be extracted into. The merge must refuse
    // it with exit code 1 and name that entry.
    WriteZip(archive, {{"../x", "boo"}});
    const CtlRun r = RunQuireCtl({"merge", home.path(), archive});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("../x")) << r.err.toStdString();
    // A backup given no archive argument is expected to exit with 2, a different code from a
    // refused archive's 1.
    EXPECT_EQ(RunQuireCtl({"backup", home.path()}).code, 2);
}

// A merge that stops half-way says so and leaves the notebook, its review progress included, as it
// was.
TEST(MergeCtl, AMergeThatStopsSaysSoAndChangesNothing) {
    TestNotebook home;
    home.addFenLei("FA", "高一上学期物理", "高一", "上学期", "物理");
    home.addJieGou("JA", "FA", "力学");
    home.addTiMu("TA0", "JA", "家里的题");
    {
        // The store is scoped so it is gone before the connection closes. One graded review gives
        // TA0 one schedule row and one log row.
        ReviewStore store(home.con());
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        store.record("TA0", ReviewCard(), FsrsScheduler().next(ReviewCard(), at, ReviewGrade::Good),
                     ReviewGrade::Good, at);
    }
    const QStringList before = home.content();
    // Closed so the quirectl process is the only one working on the database file.
    home.con().disconnect();
    QTemporaryDir dir;
    // The archive repeats a question, which stops the merge after it has begun writing.
    const CtlRun r = RunQuireCtl({"merge", home.path(), RepeatedQuestionArchive(dir.path())});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(DataImport::StoppedMessage)) << r.err.toStdString();
    EXPECT_FALSE(r.out.contains(DataImport::SuccessMessage)) << r.out.toStdString();
    EXPECT_EQ(home.content(), before);
    // Review rows are checked directly: the rollback must keep TA0's schedule row and its single
    // log row.
    EXPECT_EQ(home.scalarText("select count(*) from FuXi where TiMuID = 'TA0'"), "1");
    EXPECT_EQ(home.scalarText("select count(*) from FuXiJiLu where TiMuID = 'TA0'"), "1");
}
