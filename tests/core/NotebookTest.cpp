// The notebook's operations on a real notebook file: what each returns, what it leaves stored, and
// the failures it reports instead of throwing.
#include "core/Notebook.h"
#include "common/CoreTestSupport.h"
#include "core/Consts.h"
#include "core/ReviewStore.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Each test gets a fresh notebook file, opened in SetUp, with two categories, three top-level
// directories (PID '-1'), four questions and one plan added to what the file already holds.
class NotebookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(notebook.open(folder.path()).ok());
        Connection& con = notebook.connection();
        con.exec("insert into FenLei (FenLeiID, MingCheng) values ('F2', '初一数学'), ('F3', '初一语文')");
        con.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D1', '-1', 'F2', '函数'), "
                 "('D2', '-1', 'F3', '古诗'), ('D3', '-1', 'F3', '文言文')");
        // Stored out of ID order: the list follows PosID.
        con.exec("insert into TiMu (TiMuID, JieGouID, ChuCuo, TiXing, BeiZhu, Description, PosID) values "
                 "('Q1', 'D1', 1, '选择题', '粗心', '一次函数', 'P3'), "
                 "('Q2', 'D1', 2, '填空题', '概念不清', '二次函数', 'P1'), "
                 "('Q3', 'D1', 3, '解答题', '计算错误', '反比例', 'P2'), "
                 "('Q4', 'D2', 1, '默写', '记错', '静夜思', 'P4')");
        // IDS holds quoted question IDs, here the single entry 'Q4', from which planQuestions
        // gives {"Q4"}.
        con.exec("insert into JiHua (JiHuaID, MingCheng, IDS) values ('J1', '周末', '''Q4''')");
    }

    // IDs of the selected rows in the order select returns them; value() throws if the select
    // failed, which fails the test.
    QStringList ids(const NavSelection& selection) {
        QStringList out;
        for (const QuestionRow& row : notebook.select(selection).value())
            out << row.id;
        return out;
    }
    // A selection of one directory, every other field of NavSelection left at its default.
    NavSelection directory(const QString& id) {
        NavSelection s;
        s.curMuLuID = id;
        return s;
    }
    // The query's single value as text; the tests read stored state straight from the tables with
    // it.
    QString text(const QString& sql) { return notebook.connection().scalar(sql).toString(); }

    TestProgramFolder folder;
    Notebook notebook;
};

TEST(NotebookOpen, RefusesWhatIsNoNotebookAndCreatesNothing) {
    TestProgramFolder empty(false);
    TestProgramFolder broken(false);
    QFile garbage(broken.file(Consts::DatabaseFile));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // A file that exists but is no database: open must tell this apart from a missing file, by
    // 'cannot open' instead of 'no database'.
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    Notebook notebook;
    const Status missing = notebook.open(empty.path());
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("no database")) << missing.error().toStdString();
    // A failed open must not create the database file.
    EXPECT_FALSE(QFile::exists(empty.file(Consts::DatabaseFile)));
    const Status notADatabase = notebook.open(broken.path());
    EXPECT_FALSE(notADatabase.ok());
    EXPECT_TRUE(notADatabase.error().contains("cannot open")) << notADatabase.error().toStdString();
    // After two failed opens the notebook is still closed.
    EXPECT_FALSE(notebook.isOpen());
    // A closed notebook answers with a failure, not an exception; value() throws its message.
    const auto rows = notebook.select({});
    EXPECT_FALSE(rows.ok());
    EXPECT_THROW(rows.value(), AppError);
}

// Rows come sorted by PosID, not TiMuID: Q2 (P1), Q3 (P2), Q1 (P3); level, type, reason and
// keywords come from ChuCuo, TiXing, BeiZhu and Description.
TEST_F(NotebookTest, SelectGivesTheRowsInListOrder) {
    const QList<QuestionRow> rows = notebook.select(directory("D1")).value();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].id, "Q2");
    EXPECT_EQ(rows[1].id, "Q3");
    EXPECT_EQ(rows[2].id, "Q1");
    EXPECT_EQ(rows[0].level, 2);
    EXPECT_EQ(rows[0].type, "填空题");
    EXPECT_EQ(rows[0].reason, "概念不清");
    EXPECT_EQ(rows[0].keywords, "二次函数");
    // number is the question's SQLite rowid.
    EXPECT_EQ(rows[0].number,
              notebook.connection().scalar("select rowid from TiMu where TiMuID = 'Q2'").toLongLong());
    // In plan mode the selection takes its IDs from planQuestions, here J1's stored 'Q4'.
    NavSelection plan;
    plan.mode = NavMode::JiHua;
    plan.planTiMuIDs = notebook.planQuestions({"J1"}).value();
    EXPECT_EQ(ids(plan), QStringList{"Q4"});
}

TEST_F(NotebookTest, BatchChangesTouchOnlyTheGivenQuestions) {
    // changeLevel returns how many rows it changed: Q1 goes 1 to 2 and Q3 3 to 4, while Q2 (2) and
    // Q4 (1) stay, giving 2,2,4,1 in ID order.
    EXPECT_EQ(notebook.changeLevel({"Q1", "Q3"}, +1).value(), 2);
    EXPECT_EQ(text("select group_concat(ChuCuo) from (select ChuCuo from TiMu order by TiMuID)"), "2,2,4,1");
    // A negative step lowers the level: Q2 goes from 2 to 1.
    EXPECT_EQ(notebook.changeLevel({"Q2"}, -1).value(), 1);
    EXPECT_EQ(text("select ChuCuo from TiMu where TiMuID = 'Q2'"), "1");

    // D3 lists the moved rows by PosID, Q2 (P1) before Q1 (P3), and D1 keeps only Q3.
    EXPECT_EQ(notebook.move({"Q1", "Q2"}, "D3").value(), 2);
    EXPECT_EQ(ids(directory("D3")), (QStringList{"Q2", "Q1"}));
    EXPECT_EQ(ids(directory("D1")), QStringList{"Q3"});

    // changeProperties takes a SET clause with placeholders and its values, applied to the given
    // IDs only; Q4's type is checked to be unchanged.
    EXPECT_EQ(notebook.changeProperties({"Q3"}, {"TiXing=?, BeiZhu=?", {"判断题", "审题"}}).value(), 1);
    EXPECT_EQ(text("select TiXing || BeiZhu from TiMu where TiMuID = 'Q3'"), "判断题审题");
    EXPECT_EQ(text("select TiXing from TiMu where TiMuID = 'Q4'"), "默写");

    // An ID that is not stored is skipped, so the count is 1.
    EXPECT_EQ(notebook.remove({"Q3", "nobody"}).value(), 1);
    EXPECT_EQ(text("select group_concat(TiMuID) from (select TiMuID from TiMu order by TiMuID)"), "Q1,Q2,Q4");
}

// A stored question gets only the fields named written; a new one goes in whole.
TEST_F(NotebookTest, SavingAStoredQuestionWritesOnlyTheGivenFields) {
    // The record as loaded has Level 1; the library raises it to 2 before the save. Naming only
    // TiXing and Description writes those two, so ChuCuo stays 2, not 9. save's value is false for
    // an existing question and true for a new one.
    TTiMu page = notebook.question("Q1").value();
    page.Level = 9;
    page.TiXing = "填空题";
    page.Description = "页上的";
    notebook.changeLevel({"Q1"}, +1).value(); // meanwhile in the library
    EXPECT_FALSE(notebook.save(page, TTiMu::Field::TiXing | TTiMu::Field::Description).value());
    EXPECT_EQ(text("select ChuCuo || TiXing || Description from TiMu where TiMuID = 'Q1'"), "2填空题页上的");
    EXPECT_FALSE(notebook.save(page, {}).value()); // nothing named: nothing written
    EXPECT_EQ(text("select ChuCuo from TiMu where TiMuID = 'Q1'"), "2");

    // A new ID inserts the whole record whatever is named: JieGouID D3 from MuLuID, ChuCuo 9 from
    // Level, and both texts.
    TTiMu fresh = page;
    fresh.TiMuID = "Q9";
    fresh.MuLuID = "D3";
    EXPECT_TRUE(notebook.save(fresh, TTiMu::Field::TiXing).value());
    EXPECT_EQ(text("select JieGouID || ChuCuo || TiXing || Description from TiMu where TiMuID = 'Q9'"),
              "D39填空题页上的");
    // hasQuestion answers true for stored IDs only.
    EXPECT_TRUE(notebook.hasQuestion("Q9").value());
    EXPECT_FALSE(notebook.hasQuestion("Q8").value());
}

// Each field on its own: a record differing in it alone differs in exactly that field, and taking
// the field from it makes the two equal again.
TEST(TTiMuFields, DifferencesAndTakeGoFieldByField) {
    // The picture in pic_TiMu lets that field differ by being cleared, while the other pictures
    // differ by being set.
    TTiMu base;
    base.Level = 1;
    base.pic_TiMu = StoredPicture(QByteArray("\x89PNG-a"));
    // Every field in FieldList is changed alone, by its own case below.
    for (const TTiMu::Field f : TTiMu::FieldList) {
        SCOPED_TRACE(TTiMu::columnOf(f).data());
        TTiMu other = base;
        switch (f) {
        case TTiMu::Field::Level:
            other.Level = 2;
            break;
        case TTiMu::Field::FenShu:
            other.FenShu = 1.5;
            break;
        case TTiMu::Field::PaiBan:
            other.PaiBan = 3;
            break;
        case TTiMu::Field::pic_TiMu:
            other.pic_TiMu = StoredPicture();
            break;
        case TTiMu::Field::pic_DaAn:
            other.pic_DaAn = StoredPicture(QByteArray("b"));
            break;
        case TTiMu::Field::pic_Annex:
            other.pic_Annex = StoredPicture(QByteArray("c"));
            break;
        default: {
            // The text fields.
            TTiMu texts;
            // Every text field of texts is 'x', so taking field f from it changes just that one
            // against base's defaults.
            texts.Description = texts.TiXing = texts.YuanYin = texts.Txt_TiMu = texts.Txt_DaAn =
                texts.Txt_Annex = "x";
            other.take(texts, f);
        }
        }
        // Fields(f) is the set holding only f.
        EXPECT_EQ(base.differences(other), TTiMu::Fields(f));
        TTiMu back = base;
        // take copies just f, after which back and other agree; taking allFields from base then
        // restores back completely.
        back.take(other, f);
        EXPECT_EQ(back.differences(other), TTiMu::Fields());
        back.take(base, TTiMu::allFields());
        EXPECT_EQ(back.differences(base), TTiMu::Fields());
    }
}

TEST_F(NotebookTest, PlansGrowByTheirOwnRule) {
    // J1 already lists Q4: the stored IDs stay first, the repeated Q4 is not added again, and the
    // new Q2 and Q1 follow in the given order.
    ASSERT_TRUE(notebook.addToPlan("J1", {"Q2", "Q4", "Q1"}).ok());
    EXPECT_EQ(notebook.planQuestions({"J1"}).value(), (QStringList{"Q4", "Q2", "Q1"}));
    // A missing plan gives a failed Status naming the plan, not an exception.
    const Status missing = notebook.addToPlan("J9", {"Q1"});
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("J9"));
}

TEST_F(NotebookTest, CategoriesMergeAndGoWithTheirContent) {
    // The third name is not inserted by SetUp but is already in the test notebook file; names are
    // sorted so the order categories() returns does not matter.
    QStringList names;
    for (const CategoryRow& c : notebook.categories().value())
        names << c.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"初一数学", "初一语文", "高二下学期数学"}));
    // F3 holds D2 and D3.
    EXPECT_EQ(notebook.directories("F3").value().size(), 2);

    // Merging moves F3's directories into F2, giving it three, and removes the F3 row.
    ASSERT_TRUE(notebook.mergeCategories("F2", {"F3"}).ok());
    EXPECT_EQ(notebook.directories("F2").value().size(), 3);
    EXPECT_EQ(text("select count(*) from FenLei where FenLeiID = 'F3'"), "0");

    // Removing a category takes its directories and their questions; after the merge every
    // question, Q4 in D2 included, was under F2, so none remain and only the file's own category
    // is left.
    ASSERT_TRUE(notebook.removeCategory("F2").ok());
    EXPECT_EQ(text("select count(*) from JieGou where FenLeiID = 'F2'"), "0");
    EXPECT_EQ(text("select count(*) from TiMu"), "0");
    EXPECT_EQ(notebook.categories().value().size(), 1);
}

TEST_F(NotebookTest, ResetReviewForgetsTheScheduleOfTheGivenQuestionsOnly) {
    ReviewStore store(notebook.connection());
    store.ensureTables();
    const QDateTime now(QDate(2026, 3, 1), QTime(20, 0));
    const FsrsScheduler scheduler;
    // One Good review each gives Q1 and Q2 a row in FuXi and one in FuXiJiLu.
    for (const QString id : {"Q1", "Q2"}) {
        const ReviewCard before = store.card(id);
        store.record(id, before, scheduler.next(before, now, ReviewGrade::Good), ReviewGrade::Good, now);
    }
    // Only Q1's rows leave both tables; Q2's schedule and log stay.
    ASSERT_TRUE(notebook.resetReview({"Q1"}).ok());
    EXPECT_EQ(text("select group_concat(TiMuID) from FuXi"), "Q2");
    EXPECT_EQ(text("select group_concat(TiMuID) from FuXiJiLu"), "Q2");
}
// Each maintenance operation against the row it leaves: the same columns and values the dialogs
// stored when they wrote the tables themselves.
TEST_F(NotebookTest, DirectoryCategoryAndPlanOperationsStoreTheirRows) {
    // addDirectory returns a generated ID, 17 digits then 13 non-space characters as the pattern
    // below checks; RootDirectory is stored as PID '-1'.
    const QString top = notebook.addDirectory(Notebook::RootDirectory, "F2", "几何").value();
    const QString sub = notebook.addDirectory(top, "F2", "三角形").value();
    EXPECT_NE(top, sub);
    EXPECT_TRUE(QRegularExpression("^\\d{17}\\S{13}$").match(top).hasMatch()) << top.toStdString();
    const QDate day(2026, 5, 4);
    // addPlan returns the new plan's ID; the plan starts with IDS null.
    const QString plan = notebook.addPlan("期中复习", day).value();
    // addCategory stores grade, term and subject apart and, joined, as the name.
    ASSERT_TRUE(notebook.addCategory("F7", "初二", "上学期", "物理").ok());

    struct Step {
        const char* what;
        std::function<Status()> run;
        QString sql; // what is stored afterwards
        QString expected;
    };
    // ifnull shows whether BeiZhu is stored as null rather than as empty text.
    const QString directoryRow =
        "select PID || '|' || FenLeiID || '|' || JieGou || '|' || ifnull(BeiZhu, 'null') from JieGou where "
        "JieGouID = '%1'";
    // Steps run in order and each checks the state left by all before it; the first ones run
    // nothing, since their rows were added above. By the time top is moved under D1, sub no longer
    // hangs below it.
    const QList<Step> steps = {
        {"added at the top", [] { return Status(std::monostate{}); }, directoryRow.arg(top),
         "-1|F2|几何|null"},
        {"added below", [] { return Status(std::monostate{}); }, directoryRow.arg(sub),
         top + "|F2|三角形|null"},
        {"renamed", [&] { return notebook.renameDirectory(sub, "全等三角形"); }, directoryRow.arg(sub),
         top + "|F2|全等三角形|null"},
        {"moved to the top", [&] { return notebook.moveDirectory(sub, Notebook::RootDirectory); },
         directoryRow.arg(sub), "-1|F2|全等三角形|null"},
        {"moved under another", [&] { return notebook.moveDirectory(top, "D1"); }, directoryRow.arg(top),
         "D1|F2|几何|null"},
        {"category added", [] { return Status(std::monostate{}); },
         "select NianJi || XueQi || XueKe || '|' || MingCheng from FenLei where FenLeiID = 'F7'",
         "初二上学期物理|初二上学期物理"},
        {"category renamed", [&] { return notebook.renameCategory("F7", "物理"); },
         "select NianJi || XueQi || XueKe || '|' || MingCheng from FenLei where FenLeiID = 'F7'",
         "初二上学期物理|物理"},
        {"plan added", [] { return Status(std::monostate{}); },
         QString(
             "select MingCheng || '|' || RiQi || '|' || ifnull(IDS, 'null') from JiHua where JiHuaID = '%1'")
             .arg(plan),
         "期中复习|2026-05-04|null"},
        {"plan renamed", [&] { return notebook.renamePlan(plan, "期末复习", day.addDays(1)); },
         QString(
             "select MingCheng || '|' || RiQi || '|' || ifnull(IDS, 'null') from JiHua where JiHuaID = '%1'")
             .arg(plan),
         "期末复习|2026-05-05|null"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Status status = step.run();
        ASSERT_TRUE(status.ok()) << status.error().toStdString();
        EXPECT_EQ(text(step.sql), step.expected);
    }
    // Generated IDs begin with digits, so they fall outside 'D%'.
    EXPECT_EQ(text("select count(*) from JieGou where JieGouID not like 'D%'"),
              "3"); // the seed's and both new
}

// A name that is not stored, or a move that would hang a directory below itself: a failed result
// naming the cause, and nothing changed.
TEST_F(NotebookTest, OperationsOnMissingRowsOrLoopsFailWithoutThrowing) {
    // D4 under D1 makes D1 an ancestor, for the move-under-its-child case.
    notebook.connection().exec(
        "insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D4', 'D1', 'F2', '一次函数')");
    // A snapshot of directories, categories, plans and the question count, compared after all
    // cases to show none changed anything.
    const QString before = text("select group_concat(JieGouID || PID || JieGou, ';') from JieGou") +
                           text("select group_concat(MingCheng, ';') from FenLei") +
                           text("select group_concat(MingCheng || ifnull(IDS, ''), ';') from JiHua") +
                           text("select count(*) from TiMu");
    const struct {
        const char* what;
        std::function<Status()> run;
        QString inMessage;
    } cases[] = {
        {"rename a missing directory", [&] { return notebook.renameDirectory("D9", "x"); }, "D9"},
        {"move a missing directory", [&] { return notebook.moveDirectory("D9", "D1"); }, "D9"},
        {"move under a missing parent", [&] { return notebook.moveDirectory("D1", "D9"); }, "D9"},
        {"move under itself", [&] { return notebook.moveDirectory("D1", "D1"); }, "子目录"},
        {"move under its child", [&] { return notebook.moveDirectory("D1", "D4"); }, "子目录"},
        {"remove a missing directory", [&] { return notebook.removeDirectory("D9"); }, "D9"},
        {"rename a missing category", [&] { return notebook.renameCategory("F9", "x"); }, "F9"},
        {"rename a missing plan", [&] { return notebook.renamePlan("J9", "x", QDate(2026, 1, 1)); }, "J9"},
        {"add to a missing plan", [&] { return notebook.addToPlan("J9", {"Q1"}); }, "J9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Given a value first so the call can run inside EXPECT_NO_THROW and its result be kept.
        Status status = Status(std::monostate{});
        EXPECT_NO_THROW(status = c.run());
        EXPECT_FALSE(status.ok());
        // The message names the missing ID, or '子目录' for a move that would hang a directory below
        // itself.
        EXPECT_TRUE(status.error().contains(c.inMessage)) << status.error().toStdString();
    }
    EXPECT_EQ(text("select group_concat(JieGouID || PID || JieGou, ';') from JieGou") +
                  text("select group_concat(MingCheng, ';') from FenLei") +
                  text("select group_concat(MingCheng || ifnull(IDS, ''), ';') from JiHua") +
                  text("select count(*) from TiMu"),
              before);
}

TEST_F(NotebookTest, RemovingADirectoryTakesItsSubdirectoriesQuestionsAndReviewRows) {
    ReviewStore store(notebook.connection());
    store.ensureTables();
    Connection& con = notebook.connection();
    // D1 > D5 > D6; D2 stays with Q4, the sibling D3 of another category is untouched.
    con.exec("insert into JieGou (JieGouID, PID, FenLeiID, JieGou) values ('D5', 'D1', 'F2', '一次'), "
             "('D6', 'D5', 'F2', '图像')");
    // Q5 sits in D5 and Q6 in D6, both below D1 through D5.
    con.exec("insert into TiMu (TiMuID, JieGouID, PosID) values ('Q5', 'D5', 'P5'), ('Q6', 'D6', 'P6')");
    const QDateTime now(QDate(2026, 3, 1), QTime(20, 0));
    const FsrsScheduler scheduler;
    // Q1 in D1, Q6 in D6 and Q4 in D2 each get a schedule and a log row.
    for (const QString id : {"Q1", "Q6", "Q4"}) {
        const ReviewCard before = store.card(id);
        store.record(id, before, scheduler.next(before, now, ReviewGrade::Good), ReviewGrade::Good, now);
    }

    // Removing D5 takes D6 below it, Q5, Q6 and Q6's review row, leaving D1's questions and Q1's
    // schedule.
    ASSERT_TRUE(notebook.removeDirectory("D5").ok());
    EXPECT_EQ(text("select group_concat(JieGouID) from (select JieGouID from JieGou where JieGouID like 'D%' "
                   "order by JieGouID)"),
              "D1,D2,D3");
    EXPECT_EQ(text("select group_concat(TiMuID) from (select TiMuID from TiMu order by TiMuID)"),
              "Q1,Q2,Q3,Q4");
    EXPECT_EQ(text("select group_concat(TiMuID) from (select TiMuID from FuXi order by TiMuID)"), "Q1,Q4");

    // Removing D1 then takes Q1, Q2 and Q3 and Q1's review rows; only D2's Q4 and its rows stay.
    ASSERT_TRUE(notebook.removeDirectory("D1").ok());
    EXPECT_EQ(text("select group_concat(JieGouID) from (select JieGouID from JieGou where JieGouID like 'D%' "
                   "order by JieGouID)"),
              "D2,D3");
    EXPECT_EQ(text("select group_concat(TiMuID) from TiMu"), "Q4");
    EXPECT_EQ(text("select group_concat(TiMuID) from FuXi"), "Q4");
    EXPECT_EQ(text("select group_concat(TiMuID) from FuXiJiLu"), "Q4");
}
} // namespace
