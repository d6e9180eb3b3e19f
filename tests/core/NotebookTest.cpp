// The notebook's operations on a real notebook file: what each returns, what it leaves stored, and
// the failures it reports instead of throwing.
#include "core/Notebook.h"
#include "common/CoreTestSupport.h"
#include "core/Consts.h"
#include "core/ReviewStore.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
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
        con.exec("insert into JiHua (JiHuaID, MingCheng, IDS) values ('J1', '周末', '''Q4''')");
    }

    QStringList ids(const NavSelection& selection) {
        QStringList out;
        for (const QuestionRow& row : notebook.select(selection).value())
            out << row.id;
        return out;
    }
    NavSelection directory(const QString& id) {
        NavSelection s;
        s.curMuLuID = id;
        return s;
    }
    QString text(const QString& sql) { return notebook.connection().scalar(sql).toString(); }

    TestProgramFolder folder;
    Notebook notebook;
};

TEST(NotebookOpen, RefusesWhatIsNoNotebookAndCreatesNothing) {
    TestProgramFolder empty(false);
    TestProgramFolder broken(false);
    QFile garbage(broken.file(Consts::DatabaseFile));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();

    Notebook notebook;
    const Status missing = notebook.open(empty.path());
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("no database")) << missing.error().toStdString();
    EXPECT_FALSE(QFile::exists(empty.file(Consts::DatabaseFile)));
    const Status notADatabase = notebook.open(broken.path());
    EXPECT_FALSE(notADatabase.ok());
    EXPECT_TRUE(notADatabase.error().contains("cannot open")) << notADatabase.error().toStdString();
    EXPECT_FALSE(notebook.isOpen());
    // A closed notebook answers with a failure, not an exception; value() throws its message.
    const auto rows = notebook.select({});
    EXPECT_FALSE(rows.ok());
    EXPECT_THROW(rows.value(), AppError);
}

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
    EXPECT_EQ(rows[0].number,
              notebook.connection().scalar("select rowid from TiMu where TiMuID = 'Q2'").toLongLong());
    NavSelection plan;
    plan.mode = NavMode::JiHua;
    plan.planTiMuIDs = notebook.planQuestions({"J1"}).value();
    EXPECT_EQ(ids(plan), QStringList{"Q4"});
}

TEST_F(NotebookTest, BatchChangesTouchOnlyTheGivenQuestions) {
    EXPECT_EQ(notebook.changeLevel({"Q1", "Q3"}, +1).value(), 2);
    EXPECT_EQ(text("select group_concat(ChuCuo) from (select ChuCuo from TiMu order by TiMuID)"), "2,2,4,1");
    EXPECT_EQ(notebook.changeLevel({"Q2"}, -1).value(), 1);
    EXPECT_EQ(text("select ChuCuo from TiMu where TiMuID = 'Q2'"), "1");

    EXPECT_EQ(notebook.move({"Q1", "Q2"}, "D3").value(), 2);
    EXPECT_EQ(ids(directory("D3")), (QStringList{"Q2", "Q1"}));
    EXPECT_EQ(ids(directory("D1")), QStringList{"Q3"});

    EXPECT_EQ(notebook.changeProperties({"Q3"}, {"TiXing=?, BeiZhu=?", {"判断题", "审题"}}).value(), 1);
    EXPECT_EQ(text("select TiXing || BeiZhu from TiMu where TiMuID = 'Q3'"), "判断题审题");
    EXPECT_EQ(text("select TiXing from TiMu where TiMuID = 'Q4'"), "默写");

    EXPECT_EQ(notebook.remove({"Q3", "nobody"}).value(), 1);
    EXPECT_EQ(text("select group_concat(TiMuID) from (select TiMuID from TiMu order by TiMuID)"), "Q1,Q2,Q4");
}

TEST_F(NotebookTest, PlansGrowByTheirOwnRule) {
    ASSERT_TRUE(notebook.addToPlan("J1", {"Q2", "Q4", "Q1"}).ok());
    EXPECT_EQ(notebook.planQuestions({"J1"}).value(), (QStringList{"Q4", "Q2", "Q1"}));
    const Status missing = notebook.addToPlan("J9", {"Q1"});
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("J9"));
}

TEST_F(NotebookTest, CategoriesMergeAndGoWithTheirContent) {
    QStringList names;
    for (const CategoryRow& c : notebook.categories().value())
        names << c.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"初一数学", "初一语文", "高二下学期数学"}));
    EXPECT_EQ(notebook.directories("F3").value().size(), 2);

    ASSERT_TRUE(notebook.mergeCategories("F2", {"F3"}).ok());
    EXPECT_EQ(notebook.directories("F2").value().size(), 3);
    EXPECT_EQ(text("select count(*) from FenLei where FenLeiID = 'F3'"), "0");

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
    for (const QString id : {"Q1", "Q2"}) {
        const ReviewCard before = store.card(id);
        store.record(id, before, scheduler.next(before, now, ReviewGrade::Good), ReviewGrade::Good, now);
    }
    ASSERT_TRUE(notebook.resetReview({"Q1"}).ok());
    EXPECT_EQ(text("select group_concat(TiMuID) from FuXi"), "Q2");
    EXPECT_EQ(text("select group_concat(TiMuID) from FuXiJiLu"), "Q2");
}
} // namespace
