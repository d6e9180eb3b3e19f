#include "paper/PaperSize.h"

#include <cmath>

namespace {
// How close two proportions may lie and still count as the same: estimates from a photo are
// rarely better than this, and A4 against B5 (0.4 %) is about the least a photo can tell apart.
constexpr double SameProportions = 0.002;

double difference(double proportions, const PaperSize& size) {
    return std::abs(proportions / size.proportions() - 1.0);
}
} // namespace

const QList<PaperSize>& PaperSize::all() {
    static const QList<PaperSize> sizes{{QStringLiteral("A4"), 210, 297},
                                        {QStringLiteral("16K"), 184, 260},
                                        {QStringLiteral("B5"), 176, 250},
                                        {QStringLiteral("8K"), 260, 368},
                                        {QStringLiteral("A3"), 297, 420}};
    return sizes;
}

std::optional<PaperSize> PaperSize::nearest(double proportions, double tolerance) {
    if (!std::isfinite(proportions) || proportions <= 0)
        return std::nullopt;
    if (proportions < 1)
        proportions = 1 / proportions;
    double best = tolerance;
    for (const PaperSize& size : all())
        best = std::min(best, difference(proportions, size));
    for (const PaperSize& size : all())
        if (difference(proportions, size) <= std::min(tolerance, best + SameProportions))
            return size;
    return std::nullopt;
}
