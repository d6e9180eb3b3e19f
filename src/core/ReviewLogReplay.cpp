/*
 * Parses one log line, advances the card named in it through the scheduler, and formats the
 * result. The state of each card is kept in m_cards under its name, so every later line for the
 * same card builds on the earlier gradings.
 */
#include "core/ReviewLogReplay.h"

#include <QStringList>

QString ReviewLogReplay::replay(const QString& line) {
    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
        return {};
    const QStringList parts = trimmed.split(u',');
    if (parts.size() != 3)
        throw BadLine("expected card,time,grade: " + trimmed.toStdString());
    const QString& card = parts[0];
    // A time that Qt::ISODate cannot read gives an invalid QDateTime, which is rejected just
    // below.
    const QDateTime time = QDateTime::fromString(parts[1], Qt::ISODate);
    if (card.isEmpty() || !time.isValid())
        throw BadLine("unreadable card or time: " + trimmed.toStdString());
    bool ok = false;
    const int grade = parts[2].toInt(&ok);
    if (!ok || grade < 1 || grade > 4)
        throw BadLine("the grade must be 1 to 4: " + trimmed.toStdString());
    // The first line for a card inserts a default-constructed card, which is the starting state
    // the scheduler receives.
    ReviewCard& state = m_cards[card];
    state = m_scheduler.next(state, time, ReviewGrade(grade));
    return QStringList{card,
                       parts[1],
                       parts[2],
                       state.due.toUTC().toString(Qt::ISODate),
                       QString::number(state.stability, 'f', 4),
                       QString::number(state.difficulty, 'f', 4),
                       QString::number(state.scheduledDays)}
        .join(u',');
}
