// The encrypted store and the data-access routines, on real SQLCipher files.
#include "ReadyDatabase.h"
#include "common/TestSupport.h"
#include "core/AppPath.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "ui/TdmMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Each test gets a new temporary folder holding a freshly created database, encrypted with the key
// from Consts, and an open connection con. The helpers insert rows through con with bound
// parameters.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = dir.filePath("Mindora_Quire_V4.db");
        // The file must exist before OpenDatabase is called, because OpenDatabase is expected
        // never to create one.
        CreateReadyMadeDatabase(file, Consts::databaseKey());
        ASSERT_TRUE(OpenDatabase(con, file));
    }
    void addDirectory(const QString& id, const QString& pid, const QString& name) {
        // Every directory added this way belongs to the starter category.
        con.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values (?,?,?,?)",
                 {id, pid, kStarterFenLeiID, name});
    }
    void addQuestion(const QString& id, const QString& dir) {
        // The question id doubles as its PosID, and ChuCuo is fixed at 1.
        con.exec("insert into TiMu (TiMuID, JieGouID, PosID, ChuCuo) values (?,?,?,1)", {id, dir, id});
    }
    // Returns the first value of the query's result as an integer, so counts compare with plain
    // numbers.
    qint64 count(const QString& sql, const QVariantList& params = {}) {
        return con.scalar(sql, params).toLongLong();
    }
    QTemporaryDir dir;
    QString file;
    // Members are built in declaration order and destroyed in reverse. con therefore closes before
    // dir deletes the folder and its database.
    Connection con{"test"};
};
} // namespace

TEST_F(DatabaseTest, ReadyMadeFileIsEncryptedAndHoldsTheStarterRows) {
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // An unencrypted SQLite file begins with the text "SQLite format 3". An encrypted one must
    // not.
    EXPECT_FALSE(raw.read(16).startsWith("SQLite format 3"));
    EXPECT_EQ(count("select count(*) from FenLei where FenLeiID=? and MingCheng='高二下学期数学' and "
                    "NianJi='高二' and XueQi='下学期' and XueKe='数学'",
                    {kStarterFenLeiID}),
              1);
    EXPECT_EQ(count("select count(*) from JieGou where JieGouID=? and FenLeiID=? and PID='-1'",
                    {kStarterMuLuID, kStarterFenLeiID}),
              1);
    // A fresh file holds only the starter rows: no questions and no plans.
    for (const char* table : {"TiMu", "JiHua"})
        EXPECT_EQ(count(QString("select count(*) from %1").arg(table)), 0);
    // The questions of a directory are found through an index.
    auto plan =
        OpenQuery("explain query plan select * from TiMu where JieGouID=? order by PosID", {"x"}, &con);
    // The last column of the first plan row carries SQLite's description of the step. It must name
    // an index rather than a full scan.
    EXPECT_TRUE(plan->rows().first().last().toString().contains("INDEX"));
}

// Each bad target must make OpenDatabase return false and leave the connection disconnected. The
// targets are a missing path, 8192 copies of one byte, a copy cut to 1000 bytes and a folder. The
// missing path must not be created.
TEST_F(DatabaseTest, OpenDatabaseFailsCleanlyAndNeverCreatesAFile) {
    Connection other("other");
    const QString missing = dir.filePath("missing.db");
    EXPECT_FALSE(OpenDatabase(other, missing));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(other.connected());

    const QString garbage = dir.filePath("garbage.db");
    {
        QFile f(garbage);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(8192, '\x5a'));
    }
    EXPECT_FALSE(OpenDatabase(other, garbage));

    const QString truncated = dir.filePath("truncated.db");
    QFile::copy(file, truncated);
    QFile(truncated).resize(1000);
    EXPECT_FALSE(OpenDatabase(other, truncated));

    EXPECT_FALSE(OpenDatabase(other, dir.path())); // a folder
    EXPECT_FALSE(other.connected());

    // With QUIREDESK_DB_KEY set to another key the file fails to open. Once it is unset the same
    // file opens, so the variable replaces the usual key when present.
    qputenv("QUIREDESK_DB_KEY", "another key");
    EXPECT_FALSE(OpenDatabase(other, file));
    qunsetenv("QUIREDESK_DB_KEY");
    EXPECT_TRUE(OpenDatabase(other, file));

    // Without any key the file cannot be read either.
    Connection plain("plain");
    // Unlike OpenDatabase, which reports failure through its result, connect with an empty key is
    // expected to throw DbError.
    EXPECT_THROW(plain.connect(file, QByteArray()), DbError);
}

TEST_F(DatabaseTest, LockedFileFails) {
    Connection locker("locker");
    ASSERT_TRUE(OpenDatabase(locker, file));
    // An exclusive transaction with a pending update holds the file, so a second OpenDatabase must
    // fail. The rollback releases it before teardown.
    locker.exec("begin exclusive");
    locker.exec("update JieGou set JieGou='x'");
    Connection other("other");
    EXPECT_FALSE(OpenDatabase(other, file));
    locker.exec("rollback");
}

// Bound values are compared as plain text. An apostrophe matches literally, and the quoted "or"
// string matches no row.
TEST_F(DatabaseTest, QuotesRoundTripAndStatementsCannotBeInjected) {
    addDirectory("D1", "-1", "Tom's");
    auto q = OpenQuery("select * from JieGou where JieGou=?", {"Tom's"}, &con);
    ASSERT_EQ(q->recordCount(), 1);
    // Field names are looked up without regard to case.
    EXPECT_EQ(q->text("jiegouid"), "D1");
    auto none = OpenQuery("select * from JieGou where JieGou=?", {"x' or '1'='1"}, &con);
    EXPECT_EQ(none->recordCount(), 0);
}

// ExecSQL and OpenQuery without a connection act on the data module's database here, as the rows
// read back show.
TEST_F(DatabaseTest, DeletingADirectoryThroughQryJieGouDeletesExactlyItsOwnQuestions) {
    TestProgramFolder folder;
    TdmMain dm(folder.path());
    // Keeps the data module from writing its configuration when it is destroyed.
    dm.setSaveOnDestroy(false);
    ASSERT_TRUE(dm.conMain.connected());
    ExecSQL(
        "insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('A','-1','F','a'),('B','A','F','b')");
    ExecSQL(
        "insert into TiMu (TiMuID, JieGouID, PosID) values ('q1','A','q1'),('q2','A','q2'),('q3','B','q3')");
    dm.qryJieGou.open();
    ASSERT_TRUE(dm.qryJieGou.locate("JieGouID", "A"));
    // Removing A deletes q1 and q2, which reference A. q3 belongs to the child B and stays.
    dm.qryJieGou.remove();
    auto left = OpenQuery("select TiMuID from TiMu order by TiMuID");
    ASSERT_EQ(left->recordCount(), 1);
    EXPECT_EQ(left->text("TiMuID"), "q3"); // questions below it are not touched by this rule
    EXPECT_EQ(OpenQuery("select * from JieGou where JieGouID='A'")->recordCount(), 0);
}

TEST_F(DatabaseTest, QueryAppendEditPostAndLocate) {
    Query q(con);
    // Selecting rowid alongside the columns lets the query report the number of a row it has just
    // posted.
    q.setSql("select a.rowid, a.* from TiMu a");
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    q.append();
    q.setField("TiMuID", "T1");
    q.setField("JieGouID", "D");
    // The explicit length keeps the bytes after the embedded zero. A plain char pointer would stop
    // at it.
    q.setField("Pic_TiMu", QByteArray("\x89PNG\0\1", 6));
    q.setField("NeiRong_TiMu", "第一行\n'第二行'");
    q.post();
    // The new row's number is readable straight after post, without reopening the query.
    EXPECT_GT(q.field("rowid").toLongLong(), 0); // the new row's number is known at once
    q.append();
    q.setField("TiMuID", "T2");
    q.post();
    EXPECT_EQ(q.recordCount(), 2);
    ASSERT_TRUE(q.locate("TiMuID", "T1"));
    q.edit();
    q.setField("ChuCuo", 5);
    q.post();
    auto check = OpenQuery("select * from TiMu where TiMuID=?", {"T1"}, &con);
    EXPECT_EQ(check->field("ChuCuo").toInt(), 5);
    EXPECT_EQ(check->field("Pic_TiMu").toByteArray(), QByteArray("\x89PNG\0\1", 6));
    EXPECT_EQ(check->text("NeiRong_TiMu"), "第一行\n'第二行'");
    EXPECT_FALSE(q.locate("TiMuID", "T9"));
    // An unknown field name throws DbError instead of returning an empty value.
    EXPECT_THROW(q.field("NoSuchField"), DbError);
}

// Both files start with the starter row. D1 is added to the target under an old name, and the
// source holds D1 and D2.
TEST_F(DatabaseTest, BatchMoveAppendUpdateOverwritesByIdAndAppendsTheRest) {
    addDirectory("D1", "-1", "old name");
    Connection source("src");
    const QString other = dir.filePath("other.db");
    CreateReadyMadeDatabase(other, Consts::databaseKey());
    ASSERT_TRUE(OpenDatabase(source, other));
    source.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D1','-1','F','new name'),"
                "('D2','-1','F','second')");
    Query from(source), to(con);
    from.setSql("select * from JieGou where JieGouID in ('D1','D2')");
    from.open();
    to.setSql("select * from jiegou");
    // AppendUpdate overwrites D1 in place by its id and inserts D2, giving 3 rows in total. The
    // target query also sees all 3 afterwards.
    EXPECT_EQ(BatchMove(from, to, BatchMoveMode::AppendUpdate), 2);
    EXPECT_EQ(count("select count(*) from JieGou"), 3); // starter + D1 + D2
    EXPECT_EQ(con.scalar("select JieGou from JieGou where JieGouID='D1'").toString(), "new name");
    EXPECT_EQ(to.recordCount(), 3);
}

// The source is read in id order and the target already holds D2. Append inserts D1, meets the key
// violation at D2 and throws, so D3 is never tried.
TEST_F(DatabaseTest, BatchMoveStopsAtTheFirstKeyViolationKeepingEarlierRows) {
    addDirectory("D2", "-1", "exists");
    Connection source("src");
    const QString other = dir.filePath("other.db");
    CreateReadyMadeDatabase(other, Consts::databaseKey());
    ASSERT_TRUE(OpenDatabase(source, other));
    source.exec("delete from JieGou");
    source.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D1','-1','F','a'),"
                "('D2','-1','F','b'),('D3','-1','F','c')");
    Query from(source), to(con);
    from.setSql("select * from JieGou order by JieGouID");
    from.open();
    to.setSql("select * from JieGou");
    try {
        BatchMove(from, to, BatchMoveMode::Append);
        FAIL() << "no key violation reported";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isKeyViolation()) << e.what();
    }
    EXPECT_EQ(count("select count(*) from JieGou where JieGouID='D1'"), 1);
    EXPECT_EQ(con.scalar("select JieGou from JieGou where JieGouID='D2'").toString(), "exists");
    EXPECT_EQ(count("select count(*) from JieGou where JieGouID='D3'"), 0);
    // The connection is usable afterwards: no transaction is left open.
    addDirectory("D4", "-1", "after");
    Connection reader("reader");
    ASSERT_TRUE(OpenDatabase(reader, file));
    EXPECT_EQ(reader.scalar("select count(*) from JieGou where JieGouID in ('D1','D4')").toInt(), 2);
}

// An id is 17 decimal digits followed by 13 upper-case hex digits, 30 characters in all.
TEST(NewID, TwoIdsOfOneMillisecondDiffer) {
    const QRegularExpression shape("^\\d{17}[0-9A-F]{13}$");
    for (int attempt = 0; attempt < 50; ++attempt) {
        const QString a = NewID();
        const QString b = NewID();
        EXPECT_TRUE(shape.match(a).hasMatch()) << a.toStdString();
        ASSERT_EQ(a.size(), 30);
        ASSERT_EQ(b.size(), 30);
        EXPECT_NE(a, b);
        // Once two ids share their first 17 characters, the remaining 13 must tell them apart. Up
        // to 50 attempts are made to observe that.
        if (a.left(17) == b.left(17)) {
            EXPECT_NE(a.mid(17), b.mid(17));
            return; // seen within one millisecond
        }
    }
    FAIL() << "never two ids in one millisecond";
}

// The skin file is removed before the data module is built, so its startup reports an error.
TEST(DataModule, MissingSkinShowsTheErrorAndSkipsTheRest) {
    TestProgramFolder folder;
    QFile::remove(folder.file("Custom/MetroWhite.skinres"));
    // The handler is registered before construction so that the error box shown during startup is
    // closed with OK.
    ClickButtonWhenModal("OK");
    TdmMain dm(folder.path());
    dm.setSaveOnDestroy(false);
    EXPECT_FALSE(dm.conMain.connected()); // the database step was skipped
    EXPECT_EQ(dm.cbbItemTiXing.rowCount(), 0);
}

// The configuration file must not exist while the module is alive. It appears only once the inner
// scope destroys the module.
TEST(DataModule, CreatesListsOpensTheDatabaseAndWritesTheConfigurationOnlyAtTheEnd) {
    TestProgramFolder folder;
    const QString config = folder.file("Quire_Config.ini");
    {
        TdmMain dm(folder.path());
        EXPECT_TRUE(dm.conMain.connected());
        EXPECT_EQ(dm.cbbItemTiXing.stringList().first(), "填空");
        EXPECT_EQ(dm.cbbItemNianJi.rowCount(), 10);
        // Until destruction nothing has written the configuration, even though the lists and the
        // database are already set up.
        EXPECT_FALSE(QFile::exists(config));
    }
    EXPECT_TRUE(QFile::exists(config));
}

// SetAppPath is pointed at a plain file, so saving the configuration at destruction must fail. The
// module must show an error box rather than crash.
TEST(DataModule, UnwritableFolderAtShutdownShowsAnErrorAndDoesNotCrash) {
    TestProgramFolder folder;
    QTemporaryDir elsewhere;
    const QString blocker = elsewhere.filePath("file");
    QFile f(blocker);
    f.open(QIODevice::WriteOnly);
    f.close();
    auto dm = std::make_unique<TdmMain>(folder.path());
    // The program folder disappears behind a plain file.
    SetAppPath(blocker);
    bool shown = false;
    // Registered before reset, because the box opens while the module is being destroyed. It
    // records whether the title is the error title and then closes the box.
    WhenModalOpens([&shown](QWidget* box) {
        shown = box->windowTitle() == "错误";
        box->close();
    });
    dm.reset();
    EXPECT_TRUE(shown);
}

TEST_F(DatabaseTest, BackgroundConnectionIsUsableAtOnceAndFailsQuietly) {
    Connection later("later");
    // Returns at once. The first query on the connection is expected to wait until the connection
    // is ready.
    later.connectInBackground(file, Consts::databaseKey());
    // The first use waits for the key derivation.
    EXPECT_EQ(later.scalar("select count(*) from FenLei").toInt(), 1);
    EXPECT_TRUE(later.connected());

    const QString garbage = dir.filePath("garbage.db");
    {
        QFile f(garbage);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(4096, 'x'));
    }
    for (const QString& bad : {garbage, dir.filePath("missing.db")}) {
        Connection failing("failing");
        failing.connectInBackground(bad, Consts::databaseKey());
        // A background connection to a bad or missing file stays disconnected without throwing,
        // and the missing file is not created.
        EXPECT_FALSE(failing.connected());
        EXPECT_FALSE(QFile::exists(dir.filePath("missing.db")));
    }
}
