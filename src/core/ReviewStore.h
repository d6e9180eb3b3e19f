#pragma once

#include "core/FsrsScheduler.h"
#include "core/PackedIdList.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <array>

class Connection;

// The review schedule of the notebook's questions, in two tables of its own: FuXi (one row per
// question that has been reviewed: due, stability, difficulty, counts) and FuXiJiLu (one row per
// grading). A notebook without them gets them on first use; older program versions ignore them,
// and a trigger removes a question's rows when the question is deleted, whoever deletes it.
// Times are stored as ISO 8601 in UTC, so they sort as text.
class ReviewStore {
public:
    explicit ReviewStore(Connection& con);

    void ensureTables();
    // The stored schedule; a question never reviewed is New.
    ReviewCard card(const QString& tiMuID);
    // Stores the schedule after a grading and its log row, together.
    void record(const QString& tiMuID, const ReviewCard& before, const ReviewCard& after, ReviewGrade grade,
                const QDateTime& at);
    // Takes a grading back: the schedule as it was before, without its log row.
    void undo(const QString& tiMuID, const ReviewCard& before, const QDateTime& at);
    // Forgets the schedule and the log of the questions: they are new again.
    void reset(const QStringList& tiMuIDs);

    // What a session over the scope reviews at `now`: the questions due by the end of that day,
    // oldest due first, then questions never reviewed, oldest first, up to what the daily number
    // of new questions still allows. An empty scope means the whole notebook.
    QStringList sessionQuestions(const QDateTime& now, int newPerDay, const QSet<QString>& scope = {});
    int dueCount(const QDateTime& now);
    // The questions due by the end of that day, oldest due first.
    QStringList dueQuestions(const QDateTime& now);
    PackedIdList dueIDs(const QDateTime& now);
    // The parts of a session: how many never reviewed questions the day still takes at `now`; the
    // first `room` of them, oldest first, within the scope (empty: the whole notebook); and how many
    // a session over the whole notebook takes (the room, or fewer when the notebook has fewer), found
    // without looking for them.
    int newRoom(const QDateTime& now, int newPerDay);
    QStringList newQuestions(int room, const QSet<QString>& scope = {});
    int newSessionCount(const QDateTime& now, int newPerDay);
    // Due day ("yyyy-MM-dd", local) of every scheduled question.
    QHash<QString, QString> dueDays();

    // What the review tile and the 到期 page say: the questions due by the end of the day and the
    // never reviewed ones the day's session takes (newSessionCount).
    struct DayCounts {
        int due = 0;
        int fresh = 0;
        QString text() const; // "到期 3 · 新 7"
    };
    DayCounts dayCounts(const QDateTime& now, int newPerDay);

    // For the statistics, over the questions of the scope (nullptr: the whole notebook): gradings
    // on each of the `days` days up to and including today (oldest day first) by grade (重来,
    // 困难, 良好, 简单), questions falling due on each of the next `days` days from today (what is
    // overdue counts today), and the share of 重来 among all gradings (0 without any).
    QList<std::array<int, 4>> gradesPerDay(const QDateTime& now, int days,
                                           const QSet<QString>* scope = nullptr);
    QList<int> dueForecast(const QDateTime& now, int days, const QSet<QString>* scope = nullptr);
    double againShare(const QSet<QString>* scope = nullptr);

    // A merge of another notebook, attached on this connection as `schema`: around the replacing of
    // questions, which deletes them (and so, through the trigger, their schedule), keepAside saves
    // the schedule and the log, and mergeFrom brings them back for the questions still there and
    // adds the imported ones: of two schedules the one reviewed later wins, and log rows not yet
    // present are added. Both do nothing for notebooks that never had a review.
    void keepAside();
    void mergeFrom(const QString& schema);
    // The delete trigger as SQLite keeps it in sqlite_master: an imported notebook may carry it.
    static QString deleteTriggerSql();
    // The columns of FuXi and FuXiJiLu that every version has.
    static const QStringList ScheduleColumns;
    static const QStringList LogColumns;

    static QString timeText(const QDateTime& time);
    static QDateTime endOfDay(const QDateTime& now);

private:
    bool hasTables(const QString& schema);
    int newIntroducedOn(const QDateTime& now);
    Connection& m_con;
    bool m_ready = false; // the tables were there or made: one look per store is enough
};
