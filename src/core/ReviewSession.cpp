/*
 * Holds one review run: the queue, made of the due or given IDs in m_due followed by the new ones
 * in m_new, the current position, the question loaded for it and a stack of gradings in m_done.
 * open and start reset everything and arrive at position 0; grade records in ReviewStore and then
 * arrives at the next position, while undoLast reverts through the store and arrives back. New
 * questions are counted at opening and only fetched by lookUpNew when arrive passes the due part
 * or when queue() is asked for.
 */
#include "core/ReviewSession.h"

#include "core/Connection.h"
#include "core/ReviewStore.h"

#include <algorithm>

ReviewSession::ReviewSession(Connection& con, const FsrsScheduler& scheduler)
    : m_con(con), m_scheduler(scheduler) {}

void ReviewSession::open(const QDateTime& now, int newPerDay, const QSet<QString>& scope) {
    ReviewStore store(m_con);
    // A scoped session is fetched in one call, so all of its IDs land in m_due and nothing is left
    // to look up later.
    if (!scope.isEmpty()) {
        start(store.sessionQuestions(now, newPerDay, scope));
        return;
    }
    PackedIdList due = store.dueIDs(now);
    const int newCount = store.newSessionCount(now, newPerDay);
    m_due = std::move(due);
    m_new.clear();
    m_newPending = newCount;
    // With nothing counted there is nothing to look up, so size() is just the number of due
    // questions.
    m_newLookedUp = newCount == 0;
    m_done.clear();
    arrive(0);
}

void ReviewSession::start(const QStringList& tiMuIDs) {
    m_due = PackedIdList();
    for (const QString& id : tiMuIDs)
        m_due.append(id);
    m_new.clear();
    m_newPending = 0;
    m_newLookedUp = true;
    m_done.clear();
    arrive(0);
}

QStringList ReviewSession::queue() {
    lookUpNew();
    return m_due.toStringList() + m_new;
}

void ReviewSession::lookUpNew() {
    if (m_newLookedUp)
        return;
    // As many as were counted at the opening, in the order sessionQuestions takes them.
    m_new = ReviewStore(m_con).newQuestions(m_newPending);
    m_newLookedUp = true;
}

QString ReviewSession::idAt(int position) const {
    // A position past both lists gives an empty ID through value().
    return position < m_due.size() ? m_due.at(position) : m_new.value(position - m_due.size());
}

QString ReviewSession::currentID() const {
    return finished() ? QString() : idAt(m_position);
}

void ReviewSession::arrive(int position) {
    // Where the session is comes first: a failing look-up leaves no grading to be given twice.
    m_position = position;
    m_answerShown = false;
    m_current = Question();
    // On first reaching the new part, size() switches from the counted number to the number
    // actually found, so finished() may turn true here.
    if (position >= m_due.size())
        lookUpNew();
    if (!finished())
        m_current = load(idAt(m_position));
}

ReviewSession::Question ReviewSession::load(const QString& tiMuID) const {
    Question q{tiMuID, {}, {}, {}, {}};
    // The row alone: pictures stay as stored until they are drawn.
    Statement row(m_con, QStringLiteral("select NeiRong_TiMu, NeiRong_DaAn, Pic_TiMu, Pic_DaAn from TiMu "
                                        "where TiMuID = ?"));
    row.bindAll({tiMuID});
    if (row.step()) {
        q.question = row.text(0);
        q.answer = row.text(1);
        q.questionPicture = row.bytes(2);
        q.answerPicture = row.bytes(3);
    }
    return q;
}

namespace {
// A new card, one without a valid due time, or one due by the end of now's day gives an invalid
// date; any other card gives its local due day.
QDate earlyDay(const ReviewCard& card, const QDateTime& now) {
    if (card.state == ReviewState::New || !card.due.isValid() || card.due <= ReviewStore::endOfDay(now))
        return {};
    return card.due.toLocalTime().date();
}
} // namespace

QDate ReviewSession::earlyDueDay(const QDateTime& now) const {
    return finished() ? QDate() : earlyDay(ReviewStore(m_con).card(currentID()), now);
}

int ReviewSession::earlyCount(const QDateTime& now) {
    ReviewStore store(m_con);
    int early = 0;
    // queue() forces the look-up of new questions; being never reviewed, those add nothing to the
    // count.
    for (const QString& id : queue())
        early += earlyDay(store.card(id), now).isValid();
    return early;
}

void ReviewSession::showAnswer() {
    if (!finished())
        m_answerShown = true;
}

// Worked values: 400 gives "1.1年", 90 gives "3个月" by integer division, and 59 gives "59天".
QString ReviewSession::daysText(int days) {
    if (days >= 365)
        return QStringLiteral("%1年").arg(days / 365.0, 0, 'f', 1);
    if (days >= 60)
        return QStringLiteral("%1个月").arg(days / 30);
    return QStringLiteral("%1天").arg(days);
}

std::array<QString, 4> ReviewSession::intervalTexts(const QDateTime& now) const {
    std::array<QString, 4> texts;
    if (finished())
        return texts;
    const std::array<int, 4> days = m_scheduler.intervals(ReviewStore(m_con).card(currentID()), now);
    for (int g = 0; g < 4; ++g)
        texts[g] = daysText(days[g]);
    return texts;
}

bool ReviewSession::grade(ReviewGrade grade, const QDateTime& at) {
    if (finished() || !m_answerShown)
        return false;
    ReviewStore store(m_con);
    const QString id = currentID();
    // Read again: the schedule stored now is what the grading changes and what undo puts back.
    const ReviewCard before = store.card(id);
    // The schedule is read back from the store rather than taken from m_current, which holds only
    // texts.
    const ReviewCard after = m_scheduler.next(before, at, grade);
    store.record(id, before, after, grade, at);
    // The position is stored instead of the ID, and idAt turns it back into one, which relies on
    // the queue order staying as it is.
    m_done.push_back({m_position, before, after, at, grade});
    arrive(m_position + 1);
    return true;
}

bool ReviewSession::undoLast() {
    if (m_done.empty())
        return false;
    // A copy is taken because pop_back below would destroy the element.
    const Done last = m_done.back();
    ReviewStore(m_con).undo(idAt(last.position), last.before, last.at);
    m_done.pop_back();
    arrive(last.position);
    return true;
}

int ReviewSession::againCount() const {
    return int(std::count_if(m_done.begin(), m_done.end(),
                             [](const Done& d) { return d.grade == ReviewGrade::Again; }));
}

// A question graded 重来 more than once appears a single time, at its first grading.
QStringList ReviewSession::againIDs() const {
    QStringList ids;
    for (const Done& d : m_done)
        if (d.grade == ReviewGrade::Again && !ids.contains(idAt(d.position)))
            ids << idAt(d.position);
    return ids;
}

// Every grading counts, so a question graded twice takes part with both of its resulting due
// times.
QDate ReviewSession::nextDueDay() const {
    QDateTime earliest;
    for (const Done& d : m_done)
        if (d.after.due.isValid() && (!earliest.isValid() || d.after.due < earliest))
            earliest = d.after.due;
    return earliest.isValid() ? earliest.toLocalTime().date() : QDate();
}
