#pragma once

#include <QImage>

// The picture steps of the text recognition page that need no display.
namespace OcrPicture {

// The resolution pictures are recognised at: 3× a new view's 300 DPI, the size at which the engine
// reads Chinese set at screen size without dropping characters.
constexpr double RecognitionDpi = 900.0;

// A copy changed from fromDpi to RecognitionDpi with the Hermite filter, keeping the printed size.
QImage Enlarge(const QImage& bitmap, double fromDpi);

// The zoom in percent that fits a picture of that width on a screen of that width (minus 120 for
// the window's frame and tool bar), or 0 when it fits at its current zoom.
int FitZoom(int pictureWidth, int screenWidth);

} // namespace OcrPicture
