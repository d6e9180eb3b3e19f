#pragma once

#include <QImage>
#include <QRect>

// Image processing on QImage, without a display. Every function returns a new image and leaves
// its argument untouched.
namespace ImageProcessing {

enum class ResampleFilter { Lanczos3, Hermite };

// 8-bit grey (Format_Grayscale8) with ITU-R BT.601 luma weights (0.299 R + 0.587 G + 0.114 B) in
// 8-bit fixed point (77, 150, 29 / 256).
QImage ToGrey(const QImage& image);

// Local mean threshold to black and white: with h = winSize / 2 the window of (x, y) covers rows
// y - h + 1 .. y + h and columns x - h + 1 .. x + h, clipped to the image; M is the integer mean of
// the grey values inside; the pixel turns white when grey >= M - offset. Grayscale8 of 0 and 255.
QImage LocalMeanThreshold(const QImage& image, int winSize, int offset);

// Speck removal on a black-and-white image (Grayscale8, 0 = black; darker than mid grey counts as
// black): every 8-connected black component of one or two pixels turns white, and nothing else.
// Removing specks from its own result changes nothing.
QImage RemoveSpecks(const QImage& blackWhite);

// What the bleach tool does to a picture: the threshold, then speck removal. A picture that is black
// and white already skips the threshold, so bleaching a bleached picture changes no pixel.
QImage Bleach(const QImage& image, int winSize, int offset);
// Whether every pixel is pure black or pure white, as a bleached picture is (its pen colours gone).
bool IsBlackAndWhite(const QImage& image);

// The part of the image inside rect (clipped to the image).
QImage Crop(const QImage& image, const QRect& rect);

// Black and white by Otsu's threshold (the level that best separates the two classes of the
// histogram): a grey picture whose pixels above the level become 255, the others 0.
QImage OtsuBinary(const QImage& grey);

// The picture painted onto white paper, without alpha: see-through parts read as paper, not black.
QImage OnWhite(const QImage& image);

// Separable resampling to exactly width x height. Colour channels are filtered premultiplied, so
// transparent pixels do not bleed. Returns ARGB32_Premultiplied (RGB32 for opaque input).
QImage Resample(const QImage& image, int width, int height, ResampleFilter filter);

// Resolution change keeping the printed size: the height becomes round(H / fromDpi * toDpi), the
// width follows in proportion. The result carries toDpi.
QImage ChangeResolution(const QImage& image, double fromDpi, double toDpi, ResampleFilter filter);

// A view's default resolution for a bitmap that brings none.
constexpr double DefaultDpi = 300.0;

// Thickening of thin strokes: every dark stroke grows by about 1/300 inch on each side (one pixel at
// 300 DPI, three at 900), by taking the darkest value around each pixel. The size is kept; fully
// transparent pixels count as paper.
QImage BoldFont(const QImage& image, double dpi = DefaultDpi);

} // namespace ImageProcessing
