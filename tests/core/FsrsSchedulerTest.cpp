// The review scheduler against the published FSRS-6 model: every line of a committed log equals
// what ts-fsrs gives (see data/expected-from-ts-fsrs.mjs), plus the rules the review screen
// relies on.
#include "core/FsrsScheduler.h"
#include "common/CoreTestSupport.h"
#include "core/ReviewLogReplay.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace {
QStringList dataLines(const char* name) {
    QFile file(QStringLiteral(QUIRE_CORE_TEST_DATA "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (!line.trimmed().isEmpty() && !line.startsWith(u'#'))
            lines << line.trimmed();
    return lines;
}

QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}
} // namespace

// First reviews of each grade, on-time and early reviews, lapses, a review long after due, the
// same day and across midnight in other zones, and the maximum interval.
// A random log of 40 cards with 15 reviews each catches what the chosen cases miss.
TEST(FsrsScheduler, EveryGradingOfTheLogsEqualsTheReference) {
    // The reference counts days in UTC: the same days as a pupil's in UTC.
    const LocalTimeZone utc("UTC");
    for (const char* log : {"review-log", "review-random"}) {
        SCOPED_TRACE(log);
        const QStringList input = dataLines((std::string(log) + ".csv").c_str());
        const QStringList expected = dataLines((std::string(log) + ".expected.csv").c_str());
        ASSERT_FALSE(input.isEmpty());
        ASSERT_EQ(input.size(), expected.size());
        ReviewLogReplay replay;
        for (int i = 0; i < input.size(); ++i)
            EXPECT_EQ(replay.replay(input[i]).toStdString(), expected[i].toStdString()) << "line " << i + 1;
    }
}

// Days as the due lists count them: the pupil's local calendar days.
TEST(FsrsScheduler, DaysBetweenReviewsAreLocalCalendarDays) {
    const struct {
        const char* zone;
        const char *from, *to;
        int days;
    } cases[] = {
        {"UTC", "2026-01-05T20:00:00Z", "2026-01-05T23:59:00Z", 0},
        {"UTC", "2026-01-05T23:30:00Z", "2026-01-06T00:30:00Z", 1},
        {"UTC", "2026-01-06T08:00:00+08:00", "2026-01-07T07:59:00+08:00", 0}, // one UTC day
        {"UTC", "2026-01-05T20:00:00Z", "2027-01-05T19:00:00Z", 365},
        {"UTC", "2026-01-06T00:00:00Z", "2026-01-05T00:00:00Z", 0}, // a clock set back counts nothing
        // In China a review at 07:30 is a day after last evening's, though both fall on one UTC day.
        {"Asia/Shanghai", "2026-01-05T20:00:00+08:00", "2026-01-06T07:30:00+08:00", 1},
        {"Asia/Shanghai", "2026-01-06T08:00:00+08:00", "2026-01-07T07:59:00+08:00", 1},
        {"Asia/Shanghai", "2026-01-06T00:10:00+08:00", "2026-01-06T23:50:00+08:00", 0},
        {"America/New_York", "2026-01-05T18:00:00-05:00", "2026-01-05T23:00:00-05:00", 0},
    };
    for (const auto& c : cases) {
        const LocalTimeZone zone(c.zone);
        EXPECT_EQ(FsrsScheduler::elapsedDays(at(c.from), at(c.to)), c.days)
            << c.zone << ": " << c.from << " → " << c.to;
    }
}

TEST(FsrsScheduler, BetterGradesNeverComeBackSoonerAndTheCountsFollow) {
    const FsrsScheduler scheduler;
    ReviewCard card;
    QDateTime now = at("2026-03-01T18:00:00Z");
    for (ReviewGrade grade : {ReviewGrade::Good, ReviewGrade::Good, ReviewGrade::Again, ReviewGrade::Hard}) {
        const std::array<int, 4> days = scheduler.intervals(card, now);
        for (int g = 1; g < 4; ++g)
            EXPECT_LT(days[g - 1], days[g]);
        const ReviewCard next = scheduler.next(card, now, grade);
        EXPECT_EQ(next.scheduledDays, days[int(grade) - 1]);
        EXPECT_EQ(next.due, now.addSecs(qint64(next.scheduledDays) * 86400));
        EXPECT_EQ(next.state, ReviewState::Review);
        card = next;
        now = card.due;
    }
    EXPECT_EQ(card.reps, 4);
    EXPECT_EQ(card.lapses, 1);
}

TEST(ReviewLogReplay, RefusesLinesItCannotRead) {
    ReviewLogReplay replay;
    EXPECT_EQ(replay.replay(QStringLiteral("# a comment")), QString());
    EXPECT_EQ(replay.replay(QStringLiteral("   ")), QString());
    for (const char* bad : {"a,2026-01-05T20:00:00Z", "a,yesterday,3", "a,2026-01-05T20:00:00Z,5",
                            ",2026-01-05T20:00:00Z,3", "a,2026-01-05T20:00:00Z,x"})
        EXPECT_THROW(replay.replay(QString::fromLatin1(bad)), ReviewLogReplay::BadLine) << bad;
}
