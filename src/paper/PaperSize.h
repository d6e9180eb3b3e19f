#pragma once

#include <QList>
#include <QString>

#include <optional>

// The standard paper sizes exam pages come on, and which one a sheet's proportions stand for.
struct PaperSize {
    QString name;     // "A4", "16K"…
    double shortSide; // millimetres
    double longSide;

    double proportions() const { return longSide / shortSide; }

    // The sizes, the commonest for a pupil first: A4, 16K, B5, 8K, A3.
    static const QList<PaperSize>& all();
    // The size whose proportions (long side over short side) lie nearest `proportions`, when within
    // `tolerance` (0.03: 3 %). Sizes whose proportions differ by less than a photo can tell apart
    // (A4, A3 and 16K differ by 0.1 %) give the commonest one's name.
    static std::optional<PaperSize> nearest(double proportions, double tolerance = 0.03);
};
