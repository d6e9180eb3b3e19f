// A review session over a real notebook file, without any application object: the queue (due
// questions oldest due first, then never reviewed ones up to the day's number), the record of the
// current question, grading and taking a grading back, and what the summary counts.
#include "core/ReviewSession.h"
#include "common/CoreTestSupport.h"
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/ReviewStore.h"

#include <gtest/gtest.h>

namespace {
class ReviewSessionTest : public ::testing::Test {
protected:
    ReviewSessionTest() {
        con.connect(folder.file(Consts::DatabaseFile), Consts::databaseKey());
        store.ensureTables();
        for (const char* id : {"q1", "q2", "q3", "q4", "q5", "q6", "q7", "q8"})
            con.exec(QStringLiteral("insert into TiMu (TiMuID, JieGouID, PosID, NeiRong_TiMu, NeiRong_DaAn) "
                                    "values (?, '-1', ?, ?, ?)"),
                     {QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("题目 ") + id,
                      QStringLiteral("答案 ") + id});
        // q5 came due three days ago, q2 and q6 yesterday at the same time, q7 later tonight; q3 only
        // tomorrow. q1, q4 and q8 were never reviewed.
        schedule("q5", now.addDays(-3));
        schedule("q2", now.addDays(-1));
        schedule("q6", now.addDays(-1));
        schedule("q7", now.addSecs(3 * 3600));
        schedule("q3", now.addDays(1));
    }
    // A schedule as an earlier session left it: its row and the log row of its last review.
    void schedule(const char* id, const QDateTime& due) {
        const QDateTime last = due.addDays(-4);
        con.exec(QStringLiteral("insert into FuXi (TiMuID, Due, Stability, Difficulty, ScheduledDays, Reps, "
                                "Lapses, State, LastReview) values (?, ?, 4.25, 5.5, 4, 2, 1, 2, ?)"),
                 {QString::fromLatin1(id), ReviewStore::timeText(due), ReviewStore::timeText(last)});
        con.exec(
            QStringLiteral("insert into FuXiJiLu (TiMuID, ReviewTime, Grade, ElapsedDays, ScheduledDays) "
                           "values (?, ?, 3, 2, 4)"),
            {QString::fromLatin1(id), ReviewStore::timeText(last)});
    }
    // Every stored value of a question's schedule and log, as text.
    QStringList stored(const QString& id) {
        QStringList rows;
        for (const char* table : {"FuXi", "FuXiJiLu"}) {
            Statement q(con, QStringLiteral("select * from %1 where TiMuID = ? order by 2")
                                 .arg(QString::fromLatin1(table)));
            q.bindAll({id});
            while (q.step()) {
                QStringList values{QString::fromLatin1(table)};
                for (int c = 0; c < q.columnCount(); ++c)
                    values << q.value(c).toString();
                rows << values.join(u'|');
            }
        }
        return rows;
    }
    // Grades the current question after showing its answer.
    void grade(ReviewSession& session, ReviewGrade g, const QDateTime& at) {
        session.showAnswer();
        ASSERT_TRUE(session.grade(g, at));
    }

    TestProgramFolder folder;
    Connection con{QStringLiteral("session")};
    ReviewStore store{con};
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(19, 0));
};
} // namespace

TEST_F(ReviewSessionTest, TheQueueIsTheDueQuestionsOldestFirstThenNewOnesUpToTheDailyNumber) {
    const struct {
        int newPerDay;
        QSet<QString> scope;
        QStringList queue;
    } cases[] = {
        {20, {}, {"q5", "q2", "q6", "q7", "q1", "q4", "q8"}},
        {2, {}, {"q5", "q2", "q6", "q7", "q1", "q4"}},
        // q8, above every scheduled ID, is enough to know the day takes one; it takes the oldest.
        {1, {}, {"q5", "q2", "q6", "q7", "q1"}},
        {0, {}, {"q5", "q2", "q6", "q7"}},
        {20, {"q6", "q8", "q3"}, {"q6", "q8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue.join(u' ').toStdString());
        ReviewSession session(con);
        session.open(now, c.newPerDay, c.scope);
        EXPECT_EQ(session.size(), c.queue.size());
        EXPECT_EQ(session.position(), 0);
        EXPECT_EQ(session.currentID(), c.queue[0]);
        EXPECT_EQ(session.current().question, QStringLiteral("题目 ") + c.queue[0]);
        EXPECT_EQ(session.queue(), c.queue);
        EXPECT_EQ(store.sessionQuestions(now, c.newPerDay, c.scope), c.queue);
    }
    // A question taken in for the first time today counts against the day's number.
    const ReviewCard fresh = store.card("q1");
    store.record("q1", fresh, FsrsScheduler().next(fresh, now.addSecs(-3600), ReviewGrade::Good),
                 ReviewGrade::Good, now.addSecs(-3600));
    ReviewSession session(con);
    session.open(now, 2);
    EXPECT_EQ(session.queue(), QStringList({"q5", "q2", "q6", "q7", "q4"}));
}

TEST_F(ReviewSessionTest, TheNewQuestionsAreCountedAtTheOpeningAndComeInTheirPlace) {
    const QByteArray picture("\x89PNG\r\n\x1a\n not decoded");
    con.exec(QStringLiteral("update TiMu set Pic_DaAn = ? where TiMuID = 'q4'"), {picture});
    ReviewSession session(con);
    session.open(now, 2);
    ASSERT_EQ(session.size(), 6);
    QStringList shown;
    while (!session.finished()) {
        EXPECT_EQ(session.size(), 6);
        shown << session.currentID();
        EXPECT_EQ(session.current().answer, QStringLiteral("答案 ") + session.currentID());
        grade(session, ReviewGrade::Good, now);
        if (shown.last() == "q1") { // the next one is q4, with its picture as stored
            EXPECT_EQ(session.current().answerPicture, picture);
        }
    }
    EXPECT_EQ(shown, QStringList({"q5", "q2", "q6", "q7", "q1", "q4"}));
    EXPECT_EQ(session.position(), 6);
    EXPECT_TRUE(session.currentID().isEmpty());
    EXPECT_TRUE(session.current().question.isEmpty());
    EXPECT_FALSE(session.grade(ReviewGrade::Good, now));
    // A notebook with fewer never reviewed questions than the day allows gives what it has.
    ReviewSession next(con);
    next.open(now.addDays(1), 20);
    const int counted = next.size();
    const QStringList queue = next.queue();
    EXPECT_EQ(queue.size(), counted);
    EXPECT_EQ(queue.last(), "q8");
    EXPECT_EQ(queue.filter(QStringLiteral("q8")).size(), 1);
}

// A pupil in China reviews in the evening and again at 07:30 the next morning: that is a day later,
// on the pupil's calendar as on the due list, though both fall on one UTC day.
TEST_F(ReviewSessionTest, AReviewBeforeEightInChinaCountsTheDaySinceYesterday) {
    const LocalTimeZone china("Asia/Shanghai");
    const QDateTime evening(QDate(2026, 3, 1), QTime(20, 0));
    const QDateTime morning(QDate(2026, 3, 2), QTime(7, 30));
    ASSERT_EQ(evening.toUTC().date(), morning.toUTC().date());
    ReviewSession first(con);
    first.start({"q1", "q4"});
    grade(first, ReviewGrade::Good, evening);
    grade(first, ReviewGrade::Good, evening);

    ReviewSession next(con);
    next.start({"q1"});
    grade(next, ReviewGrade::Good, morning);
    EXPECT_EQ(
        con.scalar(QStringLiteral("select ElapsedDays from FuXiJiLu where TiMuID = 'q1' and ReviewTime = ?"),
                   {ReviewStore::timeText(morning)})
            .toInt(),
        1);
    // The same schedule as a review that evening would give: one day since the first.
    const ReviewCard atMorning = store.card("q1");
    const ReviewCard atEvening =
        FsrsScheduler().next(store.card("q4"), QDateTime(QDate(2026, 3, 2), QTime(20, 0)), ReviewGrade::Good);
    EXPECT_DOUBLE_EQ(atMorning.stability, atEvening.stability);
    EXPECT_DOUBLE_EQ(atMorning.difficulty, atEvening.difficulty);
    EXPECT_EQ(atMorning.scheduledDays, atEvening.scheduledDays);
    EXPECT_EQ(atMorning.due, morning.toUTC().addDays(atMorning.scheduledDays));
}

TEST_F(ReviewSessionTest, TakingAGradingBackPutsTheStoredScheduleAndLogBackExactly) {
    for (const char* id : {"q5", "q8"}) { // scheduled before, and never reviewed
        SCOPED_TRACE(id);
        const QStringList before = stored(id);
        ReviewSession session(con);
        session.start({id, "q2"});
        // The grades wait for the answer.
        EXPECT_FALSE(session.grade(ReviewGrade::Again, now));
        EXPECT_EQ(stored(id), before);
        EXPECT_EQ(session.currentID(), id);

        grade(session, ReviewGrade::Again, now);
        EXPECT_EQ(session.currentID(), "q2");
        const QStringList graded = stored(id);
        EXPECT_NE(graded, before);
        EXPECT_EQ(graded.filter(QStringLiteral("FuXiJiLu|")).size(),
                  before.filter(QStringLiteral("FuXiJiLu|")).size() + 1);

        EXPECT_TRUE(session.undoLast());
        EXPECT_EQ(stored(id), before);
        EXPECT_EQ(session.currentID(), id);
        EXPECT_EQ(session.position(), 0);
        EXPECT_FALSE(session.answerShown());
        EXPECT_EQ(session.reviewedCount(), 0);
        EXPECT_FALSE(session.undoLast());
    }
    // Only the last grading is taken back, the one before stays.
    ReviewSession session(con);
    session.start({"q5", "q2"});
    grade(session, ReviewGrade::Good, now);
    const QStringList first = stored("q5");
    const QStringList second = stored("q2");
    grade(session, ReviewGrade::Hard, now.addSecs(60));
    EXPECT_TRUE(session.undoLast());
    EXPECT_EQ(stored("q5"), first);
    EXPECT_EQ(stored("q2"), second);
    EXPECT_EQ(session.currentID(), "q2");
}

TEST_F(ReviewSessionTest, TheSummaryCountsTheGradingsTheAgainOnesAndTheNextDay) {
    ReviewSession session(con);
    session.open(now, 0);
    EXPECT_FALSE(session.nextDueDay().isValid());
    grade(session, ReviewGrade::Easy, now);  // q5
    grade(session, ReviewGrade::Again, now); // q2
    grade(session, ReviewGrade::Good, now);  // q6
    grade(session, ReviewGrade::Again, now); // q7
    EXPECT_TRUE(session.finished());
    EXPECT_EQ(session.reviewedCount(), 4);
    EXPECT_EQ(session.againCount(), 2);
    EXPECT_EQ(session.againIDs(), QStringList({"q2", "q7"}));
    // The earliest of the stored due days of the graded questions.
    QDateTime earliest;
    for (const char* id : {"q5", "q2", "q6", "q7"}) {
        const QDateTime due = store.card(id).due;
        if (!earliest.isValid() || due < earliest)
            earliest = due;
    }
    EXPECT_EQ(session.nextDueDay(), earliest.toLocalTime().date());
    EXPECT_GT(store.card("q5").due, earliest); // 简单 comes later than 重来

    EXPECT_TRUE(session.undoLast());
    EXPECT_EQ(session.currentID(), "q7");
    EXPECT_EQ(session.reviewedCount(), 3);
    EXPECT_EQ(session.againCount(), 1);
    EXPECT_EQ(session.againIDs(), QStringList({"q2"}));
}

TEST(ReviewSessionText, TheIntervalIsSaidInDaysMonthsOrYears) {
    const struct {
        int days;
        const char* text;
    } cases[] = {{1, "1天"}, {59, "59天"}, {60, "2个月"}, {364, "12个月"}, {365, "1.0年"}, {548, "1.5年"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReviewSession::daysText(c.days), QString::fromUtf8(c.text)) << c.days;
}
