#pragma once

#include "core/FsrsScheduler.h"

#include <QHash>
#include <QString>
#include <stdexcept>

// Replays a review log without a notebook: each line "card,time,grade" (time ISO 8601 with an
// offset) grades that card, every card starting new, and gives
// "card,time,grade,due,stability,difficulty,scheduled_days" with due in UTC and the two numbers
// with four decimals. What `quirectl review-sim` prints; also the way to compare the scheduler
// with other FSRS programs.
class ReviewLogReplay {
public:
    struct BadLine : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    explicit ReviewLogReplay(FsrsScheduler scheduler = FsrsScheduler()) : m_scheduler(scheduler) {}
    // One input line; empty lines and lines starting with "#" give an empty result.
    // Throws BadLine naming what is wrong.
    QString replay(const QString& line);

private:
    FsrsScheduler m_scheduler;
    QHash<QString, ReviewCard> m_cards;
};
