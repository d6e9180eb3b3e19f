/*
 * Keeps each question's review schedule (FuXi) and grading log (FuXiJiLu) in the notebook's SQLite
 * database, and answers the day's session and statistics queries from them. Nearly every public
 * method first calls ensureTables, which creates the tables, indexes and delete trigger once and
 * then remembers in m_ready that they are there. Times pass through timeText as UTC ISO text, so
 * bounds such as "due by the end of today" are plain text comparisons; endOfDay and dayBounds turn
 * `now` into the local day's limits. Writes that touch both tables run in one transaction that
 * rolls back unless committed. During an import, keepAside must run before the questions are
 * replaced and mergeFrom after.
 */
#include "core/ReviewStore.h"

#include "core/Connection.h"
#include "core/Transaction.h"

#include <QTimeZone>
#include <algorithm>

namespace {
// Removes a question's schedule and log with it, whoever deletes it.
const QString kDeleteTrigger =
    QStringLiteral("TiMu_FuXi_Delete after delete on TiMu begin delete from FuXi where TiMuID = old.TiMuID; "
                   "delete from FuXiJiLu where TiMuID = old.TiMuID; end");

// Prefixes each column with the table alias: 's' with {"TiMuID","Due"} gives "s.TiMuID,s.Due", so
// the select list lines up with the insert's plain column list.
QString columnsOf(QChar table, const QStringList& columns) {
    QStringList qualified;
    for (const QString& c : columns)
        qualified << table + u'.' + c;
    return qualified.join(u',');
}
} // namespace

// mergeFrom inserts these names and selects the same names from the source in the same order, so
// the two lists must match column for column.
const QStringList ReviewStore::ScheduleColumns = {
    QStringLiteral("TiMuID"),     QStringLiteral("Due"),           QStringLiteral("Stability"),
    QStringLiteral("Difficulty"), QStringLiteral("ScheduledDays"), QStringLiteral("Reps"),
    QStringLiteral("Lapses"),     QStringLiteral("State"),         QStringLiteral("LastReview")};
const QStringList ReviewStore::LogColumns = {QStringLiteral("TiMuID"), QStringLiteral("ReviewTime"),
                                             QStringLiteral("Grade"), QStringLiteral("ElapsedDays"),
                                             QStringLiteral("ScheduledDays")};

ReviewStore::ReviewStore(Connection& con) : m_con(con) {}

QString ReviewStore::timeText(const QDateTime& time) {
    return time.toUTC().toString(Qt::ISODate);
}

// Example: at 15:00 local time this gives 23:59:59 local time on the same day, one second before
// the next midnight.
QDateTime ReviewStore::endOfDay(const QDateTime& now) {
    // The pupil's day: questions due at any time today come today.
    return QDateTime(now.toLocalTime().date().addDays(1), QTime(0, 0)).addSecs(-1);
}

void ReviewStore::ensureTables() {
    if (m_ready)
        return;
    // One look when everything is there already, as it is after the first time.
    if (m_con
            .scalar(
                QStringLiteral("select count(*) from main.sqlite_master where name in ('FuXi', 'FuXi_DueID', "
                               "'FuXiJiLu', 'FuXiJiLu_TiMuID', 'FuXiJiLu_ReviewTime', 'TiMu_FuXi_Delete')"))
            .toInt() == 6) {
        m_ready = true;
        return;
    }
    // Every statement uses "if not exists", so a set left partly made is completed without failing
    // on the parts already there.
    m_con.exec(
        QStringLiteral("create table if not exists FuXi (TiMuID varchar(30) primary key, Due varchar(30), "
                       "Stability double, Difficulty double, ScheduledDays integer, Reps integer, "
                       "Lapses integer, State integer, LastReview varchar(30))"));
    // The day's questions are read from this index alone, in their order.
    m_con.exec(QStringLiteral("create index if not exists FuXi_DueID on FuXi (Due, TiMuID)"));
    // The log has no key, so a question has one row per grading; undo and mergeLog find a row by
    // TiMuID and ReviewTime together.
    m_con.exec(
        QStringLiteral("create table if not exists FuXiJiLu (TiMuID varchar(30), ReviewTime varchar(30), "
                       "Grade integer, ElapsedDays integer, ScheduledDays integer)"));
    m_con.exec(QStringLiteral("create index if not exists FuXiJiLu_TiMuID on FuXiJiLu (TiMuID)"));
    m_con.exec(QStringLiteral("create index if not exists FuXiJiLu_ReviewTime on FuXiJiLu (ReviewTime)"));
    // The trigger body is the same text deleteTriggerSql returns, so the two cannot drift apart.
    m_con.exec(QStringLiteral("create trigger if not exists ") + kDeleteTrigger);
    m_ready = true;
}

QString ReviewStore::deleteTriggerSql() {
    return QStringLiteral("CREATE TRIGGER ") + kDeleteTrigger;
}

// Counts only the two tables, not the indexes or trigger; `schema` is pasted into the SQL, so it
// must be an attached schema name such as "main".
bool ReviewStore::hasTables(const QString& schema) {
    return m_con
               .scalar(QStringLiteral("select count(*) from %1.sqlite_master where type = 'table' and "
                                      "name in ('FuXi', 'FuXiJiLu')")
                           .arg(schema))
               .toInt() == 2;
}

// Earlier copies are dropped first, so a copy left by a keepAside that had no mergeFrom is not
// merged a second time.
void ReviewStore::keepAside() {
    m_con.exec(QStringLiteral("drop table if exists temp.KeptFuXi"));
    m_con.exec(QStringLiteral("drop table if exists temp.KeptFuXiJiLu"));
    // A notebook without review tables keeps nothing, and mergeFrom then finds no KeptFuXi.
    if (!hasTables(QStringLiteral("main")))
        return;
    // The copies live in the temp schema, so the trigger's deletes on main.FuXi and main.FuXiJiLu
    // do not reach them.
    m_con.exec(QStringLiteral("create temp table KeptFuXi as select * from main.FuXi"));
    m_con.exec(QStringLiteral("create temp table KeptFuXiJiLu as select * from main.FuXiJiLu"));
}

void ReviewStore::mergeFrom(const QString& schema) {
    const bool kept = m_con
                          .scalar(QStringLiteral("select count(*) from sqlite_temp_master where name = "
                                                 "'KeptFuXi'"))
                          .toInt() > 0;
    const bool imported = hasTables(schema);
    if (!kept && !imported)
        return;
    // Creates the tables before inserting, for a notebook that had no reviews before the import.
    ensureTables();
    // Schedules: what this notebook had, then the imported ones that were reviewed later.
    const auto mergeSchedules = [this](const QString& source, bool onlyLater) {
        // With onlyLater false, any existing row blocks the insert. With it true, an existing row
        // blocks only when its LastReview is at least the source's; otherwise insert or replace
        // overwrites it. Example: local LastReview at T1, imported at a later T2: the imported row
        // wins; on a tie the local row stays. Rows of questions no longer in main.TiMu are
        // skipped.
        m_con.exec(QStringLiteral("insert or replace into main.FuXi (%1) select %2 from %3 s "
                                  "where s.TiMuID in (select TiMuID from main.TiMu) and not exists "
                                  "(select 1 from main.FuXi m where m.TiMuID = s.TiMuID%4)")
                       .arg(ScheduleColumns.join(u','), columnsOf(u's', ScheduleColumns), source,
                            onlyLater ? QStringLiteral(" and m.LastReview >= s.LastReview") : QString()));
    };
    const auto mergeLog = [this](const QString& source) {
        // A row is copied only if no row with the same question and review time exists, so merging
        // the same source twice adds no duplicates.
        m_con.exec(QStringLiteral("insert into main.FuXiJiLu (%1) select %2 from %3 s "
                                  "where s.TiMuID in (select TiMuID from main.TiMu) and not exists "
                                  "(select 1 from main.FuXiJiLu m where m.TiMuID = s.TiMuID and "
                                  "m.ReviewTime = s.ReviewTime)")
                       .arg(LogColumns.join(u','), columnsOf(u's', LogColumns), source));
    };
    // The kept rows go in first, so the imported schedules are compared with the restored local
    // ones by LastReview.
    if (kept) {
        mergeSchedules(QStringLiteral("temp.KeptFuXi"), false);
        mergeLog(QStringLiteral("temp.KeptFuXiJiLu"));
        // Dropped so that a later mergeFrom without a new keepAside does not restore them again.
        m_con.exec(QStringLiteral("drop table temp.KeptFuXi"));
        m_con.exec(QStringLiteral("drop table temp.KeptFuXiJiLu"));
    }
    if (imported) {
        mergeSchedules(schema + QStringLiteral(".FuXi"), true);
        mergeLog(schema + QStringLiteral(".FuXiJiLu"));
    }
}

ReviewCard ReviewStore::card(const QString& tiMuID) {
    ensureTables();
    Statement q(m_con,
                QStringLiteral("select Due, Stability, Difficulty, ScheduledDays, Reps, Lapses, State, "
                               "LastReview from FuXi where TiMuID = ?"));
    q.bindAll({tiMuID});
    ReviewCard c;
    // Without a row the default-constructed ReviewCard comes back unchanged.
    if (!q.step())
        return c;
    c.due = QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
    c.stability = q.value(1).toDouble();
    c.difficulty = q.value(2).toDouble();
    c.scheduledDays = q.value(3).toInt();
    c.reps = q.value(4).toInt();
    c.lapses = q.value(5).toInt();
    // The state is stored as its integer value by storeCard.
    c.state = ReviewState(q.value(6).toInt());
    c.lastReview = QDateTime::fromString(q.value(7).toString(), Qt::ISODate);
    return c;
}

namespace {
void storeCard(Connection& con, const QString& tiMuID, const ReviewCard& c) {
    // Delete, then insert, so the same code stores a first schedule and a later one. A New card
    // leaves no row at all, which is how undoing a first grading makes the question never reviewed
    // again for newQuestions.
    con.exec(QStringLiteral("delete from FuXi where TiMuID = ?"), {tiMuID});
    if (c.state == ReviewState::New)
        return;
    con.exec(
        QStringLiteral("insert into FuXi (TiMuID, Due, Stability, Difficulty, ScheduledDays, Reps, Lapses, "
                       "State, LastReview) values (?,?,?,?,?,?,?,?,?)"),
        {tiMuID, ReviewStore::timeText(c.due), c.stability, c.difficulty, c.scheduledDays, c.reps, c.lapses,
         int(c.state), ReviewStore::timeText(c.lastReview)});
}
} // namespace

void ReviewStore::record(const QString& tiMuID, const ReviewCard& before, const ReviewCard& after,
                         ReviewGrade grade, const QDateTime& at) {
    ensureTables();
    // Leaving before commit rolls back, so the schedule and its log row change together or not at
    // all.
    Transaction transaction(m_con, Transaction::Unfinished::Rollback);
    storeCard(m_con, tiMuID, after);
    // Days from the previous review to `at`; 0 for a first review, whose `before` card has no
    // valid lastReview.
    const int elapsed = before.lastReview.isValid() ? FsrsScheduler::elapsedDays(before.lastReview, at) : 0;
    m_con.exec(QStringLiteral("insert into FuXiJiLu (TiMuID, ReviewTime, Grade, ElapsedDays, ScheduledDays) "
                              "values (?,?,?,?,?)"),
               {tiMuID, timeText(at), int(grade), elapsed, after.scheduledDays});
    transaction.commit();
}

void ReviewStore::undo(const QString& tiMuID, const ReviewCard& before, const QDateTime& at) {
    ensureTables();
    Transaction transaction(m_con, Transaction::Unfinished::Rollback);
    storeCard(m_con, tiMuID, before);
    // The log row is matched by its exact time text, so `at` must be the same time that was passed
    // to record.
    m_con.exec(QStringLiteral("delete from FuXiJiLu where TiMuID = ? and ReviewTime = ?"),
               {tiMuID, timeText(at)});
    transaction.commit();
}

void ReviewStore::reset(const QStringList& tiMuIDs) {
    ensureTables();
    Transaction transaction(m_con, Transaction::Unfinished::Rollback);
    // Both tables per ID in one transaction; an ID without rows simply deletes nothing.
    for (const QString& id : tiMuIDs) {
        m_con.exec(QStringLiteral("delete from FuXi where TiMuID = ?"), {id});
        m_con.exec(QStringLiteral("delete from FuXiJiLu where TiMuID = ?"), {id});
    }
    transaction.commit();
}

QStringList ReviewStore::dueQuestions(const QDateTime& now) {
    return dueIDs(now).toStringList();
}

PackedIdList ReviewStore::dueIDs(const QDateTime& now) {
    ensureTables();
    // Every row has its question: the delete trigger and the merge see to that.
    Statement q(m_con, QStringLiteral("select TiMuID from FuXi where Due <= ? order by Due, TiMuID"));
    // Bound to the end of the local day, so a question due at 20:00 is already in the morning's
    // list.
    q.bindAll({timeText(endOfDay(now))});
    PackedIdList ids;
    while (q.step())
        ids.append(q.utf8(0));
    return ids;
}

int ReviewStore::dueCount(const QDateTime& now) {
    ensureTables();
    // Counted in the due index; the tile needs no IDs.
    return m_con.scalar(QStringLiteral("select count(*) from FuXi where Due <= ?"), {timeText(endOfDay(now))})
        .toInt();
}

namespace {
// How many questions were graded for the first time between ?1 and ?2: the day's log rows, found
// through their time's index (the planner would otherwise take the question index and read the
// whole log), of questions with no earlier row.
const QString kIntroducedSql = QStringLiteral(
    "select count(*) from (select distinct TiMuID from FuXiJiLu indexed by FuXiJiLu_ReviewTime "
    "where ReviewTime >= ?1 and ReviewTime <= ?2) d where not exists (select 1 from FuXiJiLu k "
    "where k.TiMuID = d.TiMuID and k.ReviewTime < ?1)");

// The pupil's day of `now`, as the bounds bound to ?1 and ?2.
QVariantList dayBounds(const QDateTime& now) {
    // Local midnight of the day and endOfDay, both as UTC text; kIntroducedSql treats both bounds
    // as inclusive.
    return {ReviewStore::timeText(QDateTime(now.toLocalTime().date(), QTime(0, 0))),
            ReviewStore::timeText(ReviewStore::endOfDay(now))};
}
} // namespace

// Does not call ensureTables itself; newRoom calls it before reaching here.
int ReviewStore::newIntroducedOn(const QDateTime& now) {
    return m_con.scalar(kIntroducedSql, dayBounds(now)).toInt();
}

// Example: empty scope, 5 due, newPerDay 20 with 8 new questions graded today: the 5 due IDs, then
// up to 12 new ones. The due part has no limit.
QStringList ReviewStore::sessionQuestions(const QDateTime& now, int newPerDay, const QSet<QString>& scope) {
    const PackedIdList due = dueIDs(now);
    QStringList ids;
    for (int i = 0; i < due.size(); ++i) {
        const QString id = due.at(i);
        if (scope.isEmpty() || scope.contains(id))
            ids << id;
    }
    // New questions have no FuXi row, so none of them can repeat a due ID.
    return ids + newQuestions(newRoom(now, newPerDay), scope);
}

int ReviewStore::newRoom(const QDateTime& now, int newPerDay) {
    ensureTables();
    // Example: newPerDay 20 with 23 introduced today gives 0, not -3.
    return std::max(0, newPerDay - newIntroducedOn(now));
}

QStringList ReviewStore::newQuestions(int room, const QSet<QString>& scope) {
    ensureTables();
    QStringList ids;
    if (room <= 0)
        return ids;
    // A merge of the two sorted ID indexes, read only as far as the room goes. It passes every
    // scheduled ID below the ones it finds: nothing marks a question as never reviewed.
    Statement q(m_con, QStringLiteral("select TiMuID from TiMu except select TiMuID from FuXi order by 1"));
    // Stops once the room is used; IDs outside the scope do not use any of it.
    while (room > 0 && q.step()) {
        const QString id = q.text(0);
        if (scope.isEmpty() || scope.contains(id)) {
            ids << id;
            --room;
        }
    }
    return ids;
}

int ReviewStore::newSessionCount(const QDateTime& now, int newPerDay) {
    // Example: newPerDay 20, 8 introduced today, fewer than 20 IDs above the largest scheduled
    // one, and 5 never reviewed questions: min(20 - 8, 5) gives 5; max(0, …) keeps the result from
    // going negative.
    ensureTables();
    // Every schedule row has its question (see dueIDs): the never reviewed ones are the difference
    // of the two counts, which SQLite reads from the indexes' pages without comparing IDs. Before
    // that, the questions above the last scheduled ID are never reviewed ones: as new questions are
    // taken oldest first, the day's number of them is usually found there at once.
    return m_con
        .scalar(
            QStringLiteral("select max(0, min(?3 - (%1), case when (select count(*) from (select 1 from TiMu "
                           "where TiMuID > (select ifnull(max(TiMuID), '') from FuXi) limit ?3)) >= ?3 "
                           "then ?3 else (select count(*) from TiMu) - (select count(*) from FuXi) end))")
                .arg(kIntroducedSql),
            dayBounds(now) << newPerDay)
        .toInt();
}

ReviewStore::DayCounts ReviewStore::dayCounts(const QDateTime& now, int newPerDay) {
    return {dueCount(now), newSessionCount(now, newPerDay)};
}

QString ReviewStore::DayCounts::text() const {
    return QStringLiteral("到期 %1 · 新 %2").arg(due).arg(fresh);
}

namespace {
bool inScope(const QSet<QString>* scope, const QString& id) {
    // A null scope means the whole notebook, while the session methods take an empty set for that.
    return !scope || scope->contains(id);
}

// The local day of a stored time, counted from `first`.
qint64 dayFrom(const QDate& first, const QVariant& stored) {
    // Negative for a time before `first`; a stored time on the day after `first` gives 1.
    return first.daysTo(QDateTime::fromString(stored.toString(), Qt::ISODate).toLocalTime().date());
}
} // namespace

QList<std::array<int, 4>> ReviewStore::gradesPerDay(const QDateTime& now, int days,
                                                    const QSet<QString>* scope) {
    ensureTables();
    // Example: days 7 makes `first` six days before today, so index 6 is today.
    const QDate first = now.toLocalTime().date().addDays(1 - days);
    QList<std::array<int, 4>> counts(days, std::array<int, 4>{});
    Statement q(m_con,
                QStringLiteral("select TiMuID, ReviewTime, Grade from FuXiJiLu where ReviewTime >= ?"));
    // Only a lower bound in SQL; rows after today are dropped by the day < days test, and grades
    // outside 1 to 4 are skipped.
    q.bindAll({timeText(QDateTime(first, QTime(0, 0)))});
    while (q.step()) {
        const qint64 day = dayFrom(first, q.value(1));
        const int grade = q.value(2).toInt();
        if (day >= 0 && day < days && grade >= 1 && grade <= 4 && inScope(scope, q.text(0)))
            ++counts[int(day)][grade - 1];
    }
    return counts;
}

QList<int> ReviewStore::dueForecast(const QDateTime& now, int days, const QSet<QString>* scope) {
    ensureTables();
    const QDate today = now.toLocalTime().date();
    QList<int> counts(days, 0);
    Statement q(m_con, QStringLiteral("select TiMuID, Due from FuXi where Due <= ?"));
    // Midday picks the date of the last forecast day; endOfDay then gives 23:59:59 local on that
    // day. With days 7 that is the end of the sixth day after today.
    q.bindAll({timeText(endOfDay(QDateTime(today.addDays(days - 1), QTime(12, 0))))});
    while (q.step()) {
        // What is overdue counts today.
        const qint64 day = std::max<qint64>(0, dayFrom(today, q.value(1)));
        if (day < days && inScope(scope, q.text(0)))
            ++counts[int(day)];
    }
    return counts;
}

double ReviewStore::againShare(const QSet<QString>* scope) {
    ensureTables();
    if (!scope) {
        // Without a scope SQLite does the counting; sum(Grade = 1) adds one for each 重来 row.
        Statement q(m_con, QStringLiteral("select count(*), sum(Grade = 1) from FuXiJiLu"));
        q.step();
        const qint64 all = q.value(0).toLongLong();
        return all > 0 ? double(q.value(1).toLongLong()) / double(all) : 0.0;
    }
    qint64 all = 0, again = 0;
    // With a scope every log row is read and filtered here.
    Statement q(m_con, QStringLiteral("select TiMuID, Grade from FuXiJiLu"));
    while (q.step())
        if (scope->contains(q.text(0))) {
            ++all;
            again += q.value(1).toInt() == 1;
        }
    return all > 0 ? double(again) / double(all) : 0.0;
}

QHash<QString, QString> ReviewStore::dueDays() {
    ensureTables();
    QHash<QString, QString> days;
    Statement q(m_con, QStringLiteral("select TiMuID, Due from FuXi"));
    while (q.step())
        days.insert(q.value(0).toString(), QDateTime::fromString(q.value(1).toString(), Qt::ISODate)
                                               .toLocalTime()
                                               .toString(QStringLiteral("yyyy-MM-dd")));
    return days;
}
