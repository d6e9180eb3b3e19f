// The review schedule kept in a real notebook: the tables a notebook gets on first use, what a
// session takes and in which order, taking a grading back, and rows that go with their question.
#include "core/ReviewStore.h"
#include "common/CoreTestSupport.h"
#include "core/Connection.h"
#include "core/Consts.h"

#include <gtest/gtest.h>

namespace {
class ReviewStoreTest : public ::testing::Test {
protected:
    ReviewStoreTest() {
        con.connect(folder.file(Consts::DatabaseFile), Consts::databaseKey());
        for (const char* id : {"q1", "q2", "q3", "q4", "q5"})
            con.exec(QStringLiteral("insert into TiMu (TiMuID, JieGouID, PosID) values (?, '-1', ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(id)});
    }
    // Grades a question as the review screen does.
    void grade(const QString& id, ReviewGrade g, const QDateTime& at) {
        const ReviewCard before = store.card(id);
        store.record(id, before, scheduler.next(before, at, g), g, at);
    }
    int rows(const char* table, const QString& id) {
        return con
            .scalar(
                QStringLiteral("select count(*) from %1 where TiMuID = ?").arg(QString::fromLatin1(table)),
                {id})
            .toInt();
    }

    TestProgramFolder folder;
    Connection con{QStringLiteral("review")};
    ReviewStore store{con};
    FsrsScheduler scheduler;
    const QDateTime monday = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
};
} // namespace

TEST_F(ReviewStoreTest, ANotebookWithoutTheTablesGetsThemAndKeepsItsQuestions) {
    EXPECT_FALSE(con.scalar("select count(*) from sqlite_master where name = 'FuXi'").toBool());
    EXPECT_EQ(store.card("q1").state, ReviewState::New);
    for (const char* table : {"FuXi", "FuXiJiLu"})
        EXPECT_TRUE(
            con.scalar("select count(*) from sqlite_master where name = ?", {QString::fromLatin1(table)})
                .toBool())
            << table;
    EXPECT_EQ(con.scalar("select count(*) from TiMu").toInt(), 5);
    store.ensureTables(); // a second time changes nothing
}

TEST_F(ReviewStoreTest, AGradingIsStoredWithItsLogAndTakenBackExactly) {
    grade("q1", ReviewGrade::Good, monday);
    const ReviewCard first = store.card("q1");
    EXPECT_EQ(first.reps, 1);
    EXPECT_EQ(first.scheduledDays, 3);
    EXPECT_EQ(first.due, monday.addDays(3).toUTC());
    const QDateTime later = monday.addDays(3);
    grade("q1", ReviewGrade::Again, later);
    EXPECT_EQ(store.card("q1").lapses, 1);
    EXPECT_EQ(rows("FuXiJiLu", "q1"), 2);

    store.undo("q1", first, later);
    const ReviewCard back = store.card("q1");
    EXPECT_EQ(back.due, first.due);
    EXPECT_DOUBLE_EQ(back.stability, first.stability);
    EXPECT_EQ(back.lapses, 0);
    EXPECT_EQ(rows("FuXiJiLu", "q1"), 1);
    // Taking back the first grading makes the question new again.
    store.undo("q1", ReviewCard(), monday);
    EXPECT_EQ(store.card("q1").state, ReviewState::New);
    EXPECT_EQ(rows("FuXi", "q1"), 0);
}

TEST_F(ReviewStoreTest, ASessionTakesDueQuestionsOldestFirstThenNewOnesUpToTheDailyNumber) {
    grade("q4", ReviewGrade::Good, monday.addDays(-4));  // due Thursday... of last week: 3 days
    grade("q2", ReviewGrade::Again, monday.addDays(-1)); // due today
    grade("q5", ReviewGrade::Easy, monday.addDays(-1));  // due in 8 days
    const QDateTime now = monday;
    EXPECT_EQ(store.sessionQuestions(now, 20), QStringList({"q4", "q2", "q1", "q3"}));
    EXPECT_EQ(store.sessionQuestions(now, 1), QStringList({"q4", "q2", "q1"}));
    EXPECT_EQ(store.dueCount(now), 2);
    // New questions taken in today count against the daily number.
    grade("q1", ReviewGrade::Good, now);
    EXPECT_EQ(store.sessionQuestions(now, 1), QStringList({"q4", "q2"}));
    // A scope keeps only its questions.
    EXPECT_EQ(store.sessionQuestions(now, 20, {"q2", "q3"}), QStringList({"q2", "q3"}));
    // Due at any hour of today counts today, not tomorrow.
    EXPECT_EQ(store.sessionQuestions(QDateTime(QDate(2026, 3, 1), QTime(0, 1)), 0), QStringList({"q4"}));
}

TEST_F(ReviewStoreTest, DeletingOrResettingAQuestionTakesItsScheduleAndLog) {
    grade("q1", ReviewGrade::Good, monday);
    grade("q2", ReviewGrade::Good, monday);
    con.exec("delete from TiMu where TiMuID = 'q1'");
    EXPECT_EQ(rows("FuXi", "q1"), 0);
    EXPECT_EQ(rows("FuXiJiLu", "q1"), 0);
    store.reset({"q2"});
    EXPECT_EQ(store.card("q2").state, ReviewState::New);
    EXPECT_EQ(rows("FuXiJiLu", "q2"), 0);
    EXPECT_EQ(con.scalar("select count(*) from TiMu").toInt(), 4);
}
