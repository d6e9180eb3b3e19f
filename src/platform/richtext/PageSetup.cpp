/*
 * Converts the stored millimetres to pixels at 96 per inch and to twips.
 */
#include "platform/richtext/PageSetup.h"

#include <cmath>

int PageSetup::mmToTwips(double mm) {
    // 25.4 mm gives 1440, and 15 mm gives 850.39, rounded to 850.
    return int(std::lround(mm / MmPerInch * 1440.0));
}

QSizeF PageSetup::paperSizePixels() const {
    return {mmToPixels(paperWidthMm), mmToPixels(paperHeightMm)};
}

QMarginsF PageSetup::marginsPixels() const {
    return {mmToPixels(leftMm), mmToPixels(topMm), mmToPixels(rightMm), mmToPixels(bottomMm)};
}

double PageSetup::textWidthPixels() const {
    return mmToPixels(paperWidthMm - leftMm - rightMm);
}
