#include "core/FsrsScheduler.h"

#include <QDate>
#include <QTimeZone>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;

// The model keeps its intermediate results to eight decimals, as the published implementations
// do, so that a schedule computed here is the same as theirs to the last shown digit.
double round8(double x) {
    return std::floor(x * 1e8 + 0.5) / 1e8; // halves up, as JavaScript rounds
}

double clampDifficulty(double d) {
    return std::clamp(d, 1.0, 10.0);
}
} // namespace

QString ReviewGradeName(ReviewGrade grade) {
    switch (grade) {
    case ReviewGrade::Again:
        return QStringLiteral("重来");
    case ReviewGrade::Hard:
        return QStringLiteral("困难");
    case ReviewGrade::Good:
        return QStringLiteral("良好");
    case ReviewGrade::Easy:
        return QStringLiteral("简单");
    }
    return {};
}

FsrsScheduler::FsrsScheduler() : FsrsScheduler(Parameters()) {}

FsrsScheduler::FsrsScheduler(const Parameters& parameters)
    : m_p(parameters), m_decay(-parameters.w[20]), m_factor(round8(std::pow(0.9, 1.0 / m_decay) - 1.0)),
      m_intervalModifier(round8((std::pow(parameters.requestRetention, 1.0 / m_decay) - 1.0) / m_factor)) {}

int FsrsScheduler::elapsedDays(const QDateTime& from, const QDateTime& to) {
    // The pupil's calendar, as the due lists count it: a review before 08:00 in China is a day after
    // last evening's, though both fall on one UTC day.
    const QDate a = from.toLocalTime().date();
    const QDate b = to.toLocalTime().date();
    return int(std::max<qint64>(0, a.daysTo(b)));
}

double FsrsScheduler::retrievability(double days, double stability) const {
    return round8(std::pow(1.0 + m_factor * days / stability, m_decay));
}

int FsrsScheduler::nextInterval(double stability) const {
    return int(std::clamp<double>(std::round(stability * m_intervalModifier), 1.0, m_p.maximumInterval));
}

double FsrsScheduler::initStability(int grade) const {
    return std::max(m_p.w[grade - 1], 0.1);
}

double FsrsScheduler::initDifficulty(int grade) const {
    // Unclamped: the easy start is also the target of the mean reversion below.
    return round8(m_p.w[4] - std::exp(m_p.w[5] * (grade - 1)) + 1.0);
}

double FsrsScheduler::nextDifficulty(double difficulty, int grade) const {
    const double delta = -m_p.w[6] * (grade - 3);
    // Linear damping: the nearer 10, the smaller the step up.
    const double damped = difficulty + round8(delta * (10.0 - difficulty) / 9.0);
    const double reverted = round8(m_p.w[7] * initDifficulty(4) + (1.0 - m_p.w[7]) * damped);
    return clampDifficulty(reverted);
}

double FsrsScheduler::recallStability(double d, double s, double r, int grade) const {
    const double hardPenalty = grade == 2 ? m_p.w[15] : 1.0;
    const double easyBonus = grade == 4 ? m_p.w[16] : 1.0;
    const double next = s * (1.0 + std::exp(m_p.w[8]) * (11.0 - d) * std::pow(s, -m_p.w[9]) *
                                       (std::exp((1.0 - r) * m_p.w[10]) - 1.0) * hardPenalty * easyBonus);
    return round8(std::clamp(next, kMinStability, kMaxStability));
}

double FsrsScheduler::forgetStability(double d, double s, double r) const {
    const double forgotten =
        round8(std::clamp(m_p.w[11] * std::pow(d, -m_p.w[12]) * (std::pow(s + 1.0, m_p.w[13]) - 1.0) *
                              std::exp((1.0 - r) * m_p.w[14]),
                          kMinStability, kMaxStability));
    // Forgetting never makes a question look better remembered than before.
    return std::min(std::max(round8(s), kMinStability), forgotten);
}

std::array<FsrsScheduler::Outcome, 4> FsrsScheduler::outcomes(const ReviewCard& card,
                                                              const QDateTime& now) const {
    std::array<Outcome, 4> o{};
    if (card.state == ReviewState::New || !card.lastReview.isValid()) {
        for (int g = 1; g <= 4; ++g)
            o[g - 1] = {initStability(g), clampDifficulty(initDifficulty(g))};
        return o;
    }
    const double s = std::max(card.stability, kMinStability);
    const double d = card.difficulty;
    const double r = retrievability(elapsedDays(card.lastReview, now), s);
    o[0] = {forgetStability(d, s, r), nextDifficulty(d, 1)};
    for (int g = 2; g <= 4; ++g)
        o[g - 1] = {recallStability(d, s, r, g), nextDifficulty(d, g)};
    return o;
}

std::array<int, 4> FsrsScheduler::orderedIntervals(const std::array<Outcome, 4>& o) const {
    std::array<int, 4> i{};
    for (int g = 0; g < 4; ++g)
        i[g] = nextInterval(o[g].stability);
    // A better grade never brings a question back sooner than a worse one.
    i[0] = std::min(i[0], i[1]);
    i[1] = std::max(i[1], i[0] + 1);
    i[2] = std::max(i[2], i[1] + 1);
    i[3] = std::max(i[3], i[2] + 1);
    return i;
}

std::array<int, 4> FsrsScheduler::intervals(const ReviewCard& card, const QDateTime& now) const {
    return orderedIntervals(outcomes(card, now));
}

ReviewCard FsrsScheduler::next(const ReviewCard& card, const QDateTime& now, ReviewGrade grade) const {
    const std::array<Outcome, 4> o = outcomes(card, now);
    const std::array<int, 4> i = orderedIntervals(o);
    const int g = int(grade) - 1;
    ReviewCard result = card;
    const bool wasNew = card.state == ReviewState::New || !card.lastReview.isValid();
    result.stability = o[g].stability;
    result.difficulty = o[g].difficulty;
    result.scheduledDays = i[g];
    result.due = now.toUTC().addSecs(qint64(i[g]) * 86400); // whole days, whatever the clocks do
    result.lastReview = now.toUTC();
    result.reps = card.reps + 1;
    if (grade == ReviewGrade::Again && !wasNew)
        ++result.lapses;
    result.state = ReviewState::Review;
    return result;
}
