#pragma once

#include "core/FsrsScheduler.h"
#include "core/PackedIdList.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <array>
#include <vector>

class Connection;

// One review session (复习), without any widget: the day's questions in their order, where the
// pupil is, the gradings given (the last one can be taken back) and what the progress line and the
// summary count. The screen shows it; the schedule itself lives in ReviewStore.
class ReviewSession {
public:
    // What is shown of a question: its texts and the stored bytes of its pictures, decoded only by
    // whoever draws them.
    struct Question {
        QString id;
        QString question;
        QString answer;
        QByteArray questionPicture;
        QByteArray answerPicture;
    };

    explicit ReviewSession(Connection& con, const FsrsScheduler& scheduler = FsrsScheduler());

    // Opens the day's session at `now` over the scope (empty: the whole notebook): the questions
    // ReviewStore::sessionQuestions chooses, in its order, the first one loaded. Over the whole
    // notebook the never reviewed questions are only counted here and looked up when the session
    // reaches them: finding them passes every scheduled ID below them, which need not delay the
    // first question.
    void open(const QDateTime& now, int newPerDay, const QSet<QString>& scope = {});
    // A session over the given questions, in their order, due or not: those not due yet are
    // reviewed early (the scheduler counts the days since their last review as they are).
    void start(const QStringList& tiMuIDs);

    // Every question of the session, in order (looks up the new ones if not done yet).
    QStringList queue();
    int size() const { return m_due.size() + (m_newLookedUp ? int(m_new.size()) : m_newPending); }
    // The 0-based place of the current question; size() once every question is graded.
    int position() const { return m_position; }
    bool finished() const { return m_position >= size(); }
    // Empty once finished.
    QString currentID() const;
    // The current question as loaded on arriving at it (an ID without a row gives empty texts).
    const Question& current() const { return m_current; }

    // The day the current question comes due, when that is after the day of `now`: it is reviewed
    // early. Invalid for a question due by then, one never reviewed, and once finished.
    QDate earlyDueDay(const QDateTime& now) const;
    // How many questions of the session would be reviewed early at `now`.
    int earlyCount(const QDateTime& now);

    // The answer comes before the grades.
    void showAnswer();
    bool answerShown() const { return m_answerShown; }
    // The interval each grade would give the current question, as the buttons say it ("3天",
    // "2个月", "1.5年"), indexed by grade - 1.
    std::array<QString, 4> intervalTexts(const QDateTime& now) const;
    static QString daysText(int days);

    // Stores the grading of the current question at `at` and moves on; false (nothing done) while
    // the answer is hidden or the session is over.
    bool grade(ReviewGrade grade, const QDateTime& at);
    // Takes the last grading back: its question's stored schedule as before and its log row gone,
    // and that question current again. False when nothing is left to take back.
    bool undoLast();

    // For the summary: gradings given, how many of them 重来, the questions graded 重来 (each
    // once, in their order), and the day the earliest of the graded questions comes due again
    // (local; invalid without gradings).
    int reviewedCount() const { return int(m_done.size()); }
    int againCount() const;
    QStringList againIDs() const;
    QDate nextDueDay() const;

private:
    struct Done {
        int position;
        ReviewCard before;
        ReviewCard after;
        QDateTime at;
        ReviewGrade grade;
    };
    void arrive(int position);
    void lookUpNew();
    QString idAt(int position) const;
    Question load(const QString& tiMuID) const;

    Connection& m_con;
    FsrsScheduler m_scheduler;
    // The queue: the due questions (or the given ones), then the new ones, which are only counted
    // until the session reaches them.
    PackedIdList m_due;
    QStringList m_new;
    int m_newPending = 0;
    bool m_newLookedUp = true;
    int m_position = 0;
    bool m_answerShown = false;
    Question m_current;
    std::vector<Done> m_done;
};
