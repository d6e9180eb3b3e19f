#pragma once

#include <QMarginsF>
#include <QSizeF>

// Paper size and margins of a paged document, in millimetres. Documents lay out in pixels at
// 96 per inch, the resolution Qt's text layout assumes for "pixel" lengths.
class PageSetup {
public:
    double paperWidthMm = 210.0; // A4
    double paperHeightMm = 297.0;
    double leftMm = 15.0;
    double topMm = 15.0;
    double rightMm = 10.0;
    double bottomMm = 10.0;

    static constexpr double PixelsPerInch = 96.0;
    static constexpr double MmPerInch = 25.4;
    static constexpr double TwipsPerPixel = 15.0; // 1440 twips per inch / 96 pixels per inch

    static double mmToPixels(double mm) { return mm / MmPerInch * PixelsPerInch; }
    static double pixelsToMm(double px) { return px * MmPerInch / PixelsPerInch; }
    static int mmToTwips(double mm);
    static double twipsToMm(int twips) { return twips * MmPerInch / 1440.0; }

    QSizeF paperSizePixels() const;
    QMarginsF marginsPixels() const;
    QMarginsF marginsMm() const { return {leftMm, topMm, rightMm, bottomMm}; }
    // Width of the text column between the left and right margins.
    double textWidthPixels() const;

    bool operator==(const PageSetup& other) const = default;
};
