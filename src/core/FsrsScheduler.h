#pragma once

#include <QDateTime>
#include <array>

// The grades of a review, as the pupil gives them: 1 重来, 2 困难, 3 良好, 4 简单.
enum class ReviewGrade { Again = 1, Hard = 2, Good = 3, Easy = 4 };
// "重来", "困难", "良好", "简单".
QString ReviewGradeName(ReviewGrade grade);

// Where a question stands in its reviews. Every grading schedules whole days, so a graded question
// is always in Review; the other values keep the numbers other FSRS programs store.
enum class ReviewState { New = 0, Learning = 1, Review = 2, Relearning = 3 };

// The schedule of one question: when it is due and the memory model's two numbers.
struct ReviewCard {
    QDateTime due;
    double stability = 0;  // days until recall drops to 90 %
    double difficulty = 0; // 1 (easy) to 10 (hard)
    int scheduledDays = 0;
    int reps = 0;
    int lapses = 0; // how often it was graded 重来 after its first review
    ReviewState state = ReviewState::New;
    QDateTime lastReview; // invalid until the first review
};

// The published FSRS-6 model with its default weights: for a grading it gives the next stability,
// difficulty and interval. Long-term scheduling only (no learning steps inside a day, no fuzz), so
// results are the same on every machine. Runs without a display.
class FsrsScheduler {
public:
    struct Parameters {
        std::array<double, 21> w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                    0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                    1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
        double requestRetention = 0.9;
        int maximumInterval = 36500;
    };

    FsrsScheduler();
    explicit FsrsScheduler(const Parameters& parameters);

    // The card after a grading at `now`; due is `now` plus the scheduled whole days.
    ReviewCard next(const ReviewCard& card, const QDateTime& now, ReviewGrade grade) const;
    // The interval each grade would give (the buttons show it), indexed by grade - 1.
    std::array<int, 4> intervals(const ReviewCard& card, const QDateTime& now) const;

    // Days between two reviews: local calendar days, the days of the due lists, so a review just
    // after midnight counts a day since one just before it.
    static int elapsedDays(const QDateTime& from, const QDateTime& to);
    // Probability of recall after `days` with the given stability.
    double retrievability(double days, double stability) const;
    // Whole days until recall drops to the requested retention, 1 to the maximum interval.
    int nextInterval(double stability) const;

private:
    struct Outcome {
        double stability, difficulty;
    };
    std::array<Outcome, 4> outcomes(const ReviewCard& card, const QDateTime& now) const;
    std::array<int, 4> orderedIntervals(const std::array<Outcome, 4>& o) const;
    double initStability(int grade) const;
    double initDifficulty(int grade) const;
    double nextDifficulty(double difficulty, int grade) const;
    double recallStability(double difficulty, double stability, double r, int grade) const;
    double forgetStability(double difficulty, double stability, double r) const;

    Parameters m_p;
    double m_decay;
    double m_factor;
    double m_intervalModifier; // days per day of stability at the requested retention
};
