#include "platform/imaging/ImageProcessing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <emmintrin.h>

namespace ImageProcessing {

namespace {

inline uchar lumaBT601(QRgb p) {
    // 0.299, 0.587, 0.114 in 16-bit fixed point, rounded.
    return uchar((qRed(p) * 19595u + qGreen(p) * 38470u + qBlue(p) * 7471u + 32768u) >> 16);
}

} // namespace

QImage ToGrey(const QImage& image) {
    if (image.isNull())
        return {};
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    QImage src = image;
    const QImage::Format f = src.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        src = src.convertToFormat(QImage::Format_ARGB32);
    const bool premultiplied = src.format() == QImage::Format_ARGB32_Premultiplied;
    const int w = src.width();
    const int h = src.height();
    QImage grey(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < w; ++x) {
            QRgb p = in[x];
            if (premultiplied && qAlpha(p) != 255)
                p = qUnpremultiply(p);
            out[x] = lumaBT601(p);
        }
    }
    return grey;
}

QImage LocalMeanThreshold(const QImage& image, int winSize, int offset) {
    const QImage grey = ToGrey(image);
    if (grey.isNull())
        return {};
    const int w = grey.width();
    const int h = grey.height();
    // A window below 2 would hold no pixel at all.
    const int half = std::max(winSize, 2) / 2;
    QImage out(w, h, QImage::Format_Grayscale8);

    // A summed-area table kept one row at a time: colSum[x] is the sum of column x over the window's
    // rows, prefix[x] the sum of colSum[0 .. x-1]. Unsigned wrap-around is harmless: a window's true
    // sum (at most 4 h^2 * 255) fits in 32 bits, so differences of prefixes come out exact.
    std::vector<uint32_t> colSum(size_t(w), 0);
    std::vector<uint32_t> prefix(size_t(w) + 1, 0);
    auto addRow = [&](int row, bool add) {
        const uchar* g = grey.constScanLine(row);
        if (add)
            for (int x = 0; x < w; ++x)
                colSum[size_t(x)] += g[x];
        else
            for (int x = 0; x < w; ++x)
                colSum[size_t(x)] -= g[x];
    };
    for (int r = 0; r <= std::min(h - 1, half); ++r)
        addRow(r, true);

    // White when grey >= M - C with M = floor(sum / count). Without dividing:
    // floor(sum / count) <= grey + C  <=>  sum < (grey + C + 1) * count.
    const int64_t c1 = int64_t(offset) + 1;
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            const int leaving = y - half;  // old top row y - 1 - h + 1
            const int entering = y + half; // new bottom row
            if (leaving >= 0)
                addRow(leaving, false);
            if (entering < h)
                addRow(entering, true);
        }
        const int top = std::max(0, y - half + 1);
        const int bottom = std::min(h - 1, y + half);
        const int64_t rows = bottom - top + 1;
        for (int x = 0; x < w; ++x)
            prefix[size_t(x) + 1] = prefix[size_t(x)] + colSum[size_t(x)];

        const uchar* g = grey.constScanLine(y);
        uchar* o = out.scanLine(y);
        auto decide = [&](int x, int left, int right) {
            const uint32_t sum = prefix[size_t(right) + 1] - prefix[size_t(left)];
            const int64_t count = rows * (right - left + 1);
            o[x] = int64_t(sum) < (int64_t(g[x]) + c1) * count ? 255 : 0;
        };
        // Border columns clip the window; the interior runs with a fixed count.
        const int interiorBegin = std::min(w, std::max(0, half - 1));
        const int interiorEnd = std::max(interiorBegin, w - half); // exclusive
        for (int x = 0; x < interiorBegin; ++x)
            decide(x, std::max(0, x - half + 1), std::min(w - 1, x + half));
        const int64_t count = rows * 2 * half;
        const uint32_t* pre = prefix.data();
        for (int x = interiorBegin; x < interiorEnd; ++x) {
            const uint32_t sum = pre[x + half + 1] - pre[x - half + 1];
            o[x] = int64_t(sum) < (int64_t(g[x]) + c1) * count ? 255 : 0;
        }
        for (int x = interiorEnd; x < w; ++x)
            decide(x, std::max(0, x - half + 1), std::min(w - 1, x + half));
    }
    return out;
}

QImage RemoveSpecks(const QImage& blackWhite) {
    if (blackWhite.isNull())
        return {};
    const QImage src = blackWhite.format() == QImage::Format_Grayscale8 ? blackWhite : ToGrey(blackWhite);
    const int w = src.width();
    const int h = src.height();
    QImage out = src.copy();
    // Black indicators of three consecutive rows, padded by one column on each side.
    std::vector<uchar> vert(size_t(w) + 2, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* above = y > 0 ? src.constScanLine(y - 1) : nullptr;
        const uchar* here = src.constScanLine(y);
        const uchar* below = y + 1 < h ? src.constScanLine(y + 1) : nullptr;
        for (int x = 0; x < w; ++x) {
            uchar n = here[x] < 128;
            if (above)
                n += above[x] < 128;
            if (below)
                n += below[x] < 128;
            vert[size_t(x) + 1] = n;
        }
        uchar* o = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (here[x] >= 128)
                continue;
            const int count = vert[size_t(x)] + vert[size_t(x) + 1] + vert[size_t(x) + 2];
            if (count <= 2)
                o[x] = 255;
        }
    }
    return out;
}

QImage Bleach(const QImage& image, int winSize, int offset) {
    return RemoveSpecks(RemoveSpecks(LocalMeanThreshold(image, winSize, offset)));
}

QImage Crop(const QImage& image, const QRect& rect) {
    const QRect r = rect.normalized().intersected(image.rect());
    if (r.isEmpty())
        return {};
    return image.copy(r);
}

namespace {

double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

double hermite(double x) {
    x = std::fabs(x);
    if (x >= 1.0)
        return 0.0;
    return (2.0 * x - 3.0) * x * x + 1.0;
}

// Which source pixels, with which weights, make each destination pixel along one axis.
struct Contributions {
    std::vector<int> start;     // first source index per destination index
    std::vector<int> count;     // number of taps (same for all: maxTaps, padded with zero weights)
    std::vector<float> weights; // maxTaps per destination index
    int maxTaps = 0;
};

Contributions contributions(int inSize, int outSize, ResampleFilter filter) {
    const double support = filter == ResampleFilter::Lanczos3 ? 3.0 : 1.0;
    const double scale = double(outSize) / inSize;
    // Reducing widens the kernel so that every source pixel contributes (no aliasing).
    const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = support * stretch;
    Contributions c;
    c.maxTaps = int(std::ceil(radius * 2.0)) + 1;
    c.start.resize(size_t(outSize));
    c.count.resize(size_t(outSize));
    c.weights.assign(size_t(outSize) * size_t(c.maxTaps), 0.0f);
    std::vector<double> wtmp(size_t(c.maxTaps));
    for (int i = 0; i < outSize; ++i) {
        const double center = (i + 0.5) / scale;
        int first = int(std::floor(center - radius));
        int last = int(std::ceil(center + radius)); // exclusive
        first = std::max(first, 0);
        last = std::min(last, inSize);
        if (last - first > c.maxTaps)
            last = first + c.maxTaps;
        double total = 0.0;
        for (int j = first; j < last; ++j) {
            const double x = (j + 0.5 - center) / stretch;
            const double wgt = filter == ResampleFilter::Lanczos3 ? lanczos3(x) : hermite(x);
            wtmp[size_t(j - first)] = wgt;
            total += wgt;
        }
        if (last <= first) { // cannot happen for sizes >= 1, kept for safety
            first = std::clamp(int(center), 0, inSize - 1);
            last = first + 1;
            wtmp[0] = total = 1.0;
        }
        c.start[size_t(i)] = first;
        c.count[size_t(i)] = last - first;
        float* wout = &c.weights[size_t(i) * size_t(c.maxTaps)];
        for (int j = 0; j < last - first; ++j)
            wout[j] = float(wtmp[size_t(j)] / (total != 0.0 ? total : 1.0));
    }
    return c;
}

// One source row filtered horizontally into 4 floats per destination pixel.
void horizontalPass(const quint32* in, float* out, const Contributions& cx, int outW) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < outW; ++x) {
        const quint32* p = in + cx.start[size_t(x)];
        const float* wgt = &cx.weights[size_t(x) * size_t(cx.maxTaps)];
        const int n = cx.count[size_t(x)];
        __m128 acc = _mm_setzero_ps();
        for (int t = 0; t < n; ++t) {
            __m128i px = _mm_cvtsi32_si128(int(p[t]));
            px = _mm_unpacklo_epi16(_mm_unpacklo_epi8(px, zero), zero);
            acc = _mm_add_ps(acc, _mm_mul_ps(_mm_cvtepi32_ps(px), _mm_set1_ps(wgt[t])));
        }
        _mm_storeu_ps(out + 4 * x, acc);
    }
}

} // namespace

QImage Resample(const QImage& image, int width, int height, ResampleFilter filter) {
    if (image.isNull() || width <= 0 || height <= 0)
        return {};
    QImage src = image;
    const bool opaque = !src.hasAlphaChannel();
    const QImage::Format fmt = opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    if (src.format() != fmt)
        src = src.convertToFormat(fmt);
    const int inW = src.width();
    const int inH = src.height();
    const Contributions cx = contributions(inW, width, filter);
    const Contributions cy = contributions(inH, height, filter);

    // Horizontally filtered source rows, kept in a ring as the destination rows move down.
    const int ring = cy.maxTaps + 1;
    std::vector<float> rows(size_t(ring) * size_t(width) * 4);
    std::vector<int> rowTag(size_t(ring), -1);
    auto filteredRow = [&](int sy) -> const float* {
        const int slot = sy % ring;
        float* r = &rows[size_t(slot) * size_t(width) * 4];
        if (rowTag[size_t(slot)] != sy) {
            horizontalPass(reinterpret_cast<const quint32*>(src.constScanLine(sy)), r, cx, width);
            rowTag[size_t(slot)] = sy;
        }
        return r;
    };

    QImage out(width, height, fmt);
    std::vector<const float*> taps(size_t(cy.maxTaps));
    const __m128 half = _mm_set1_ps(0.5f);
    for (int y = 0; y < height; ++y) {
        const int first = cy.start[size_t(y)];
        const int n = cy.count[size_t(y)];
        const float* wgt = &cy.weights[size_t(y) * size_t(cy.maxTaps)];
        for (int t = 0; t < n; ++t)
            taps[size_t(t)] = filteredRow(first + t);
        quint32* o = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            __m128 acc = _mm_setzero_ps();
            for (int t = 0; t < n; ++t)
                acc = _mm_add_ps(acc, _mm_mul_ps(_mm_loadu_ps(taps[size_t(t)] + 4 * x), _mm_set1_ps(wgt[t])));
            // Round half up, then saturate to 0..255 while packing.
            __m128i v = _mm_cvttps_epi32(_mm_add_ps(_mm_max_ps(acc, _mm_setzero_ps()), half));
            v = _mm_packs_epi32(v, v);
            v = _mm_packus_epi16(v, v);
            quint32 px = quint32(_mm_cvtsi128_si32(v));
            if (opaque) {
                px |= 0xff000000u;
            } else {
                // Premultiplied colour can never exceed its alpha.
                const quint32 a = px >> 24;
                const quint32 r = std::min((px >> 16) & 0xff, a);
                const quint32 g = std::min((px >> 8) & 0xff, a);
                const quint32 b = std::min(px & 0xff, a);
                px = (a << 24) | (r << 16) | (g << 8) | b;
            }
            o[x] = px;
        }
    }
    out.setDotsPerMeterX(image.dotsPerMeterX());
    out.setDotsPerMeterY(image.dotsPerMeterY());
    return out;
}

QImage ChangeResolution(const QImage& image, double fromDpi, double toDpi, ResampleFilter filter) {
    if (image.isNull() || fromDpi <= 0 || toDpi <= 0)
        return image;
    const int newH = std::max(1, int(std::lround(image.height() / fromDpi * toDpi)));
    const int newW = std::max(1, int(std::lround(double(image.width()) * newH / image.height())));
    QImage out = Resample(image, newW, newH, filter);
    const int dpm = int(std::lround(toDpi / 0.0254));
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    return out;
}

QImage BoldFont(const QImage& image, double dpi) {
    if (image.isNull())
        return {};
    const QImage big = ChangeResolution(image, dpi, 900.0, ResampleFilter::Lanczos3);
    QImage back = Resample(big, image.width(), image.height(), ResampleFilter::Lanczos3);
    back.setDotsPerMeterX(image.dotsPerMeterX());
    back.setDotsPerMeterY(image.dotsPerMeterY());
    return back;
}

} // namespace ImageProcessing
