#include "platform/imaging/ImageProcessing.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <emmintrin.h>

namespace ImageProcessing {

namespace {

// Grey weighting: ITU-R BT.601 luma (0.299 R + 0.587 G + 0.114 B) in 8-bit fixed point,
// 77/256, 150/256 and 29/256, rounded. Small enough for 16-bit SIMD lanes.
inline uchar lumaBT601(QRgb p) {
    return uchar((qRed(p) * 77u + qGreen(p) * 150u + qBlue(p) * 29u + 128u) >> 8);
}

// Eight pixels (two registers of four) to eight 16-bit grey values.
inline __m128i luma8(__m128i lo, __m128i hi) {
    const __m128i mask = _mm_set1_epi32(0xff);
    const __m128i b = _mm_packs_epi32(_mm_and_si128(lo, mask), _mm_and_si128(hi, mask));
    const __m128i g = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), mask),
                                      _mm_and_si128(_mm_srli_epi32(hi, 8), mask));
    const __m128i r = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), mask),
                                      _mm_and_si128(_mm_srli_epi32(hi, 16), mask));
    __m128i y =
        _mm_add_epi16(_mm_mullo_epi16(r, _mm_set1_epi16(77)), _mm_mullo_epi16(g, _mm_set1_epi16(150)));
    y = _mm_add_epi16(y, _mm_mullo_epi16(b, _mm_set1_epi16(29)));
    y = _mm_add_epi16(y, _mm_set1_epi16(128)); // at most 65535: wraps never
    return _mm_srli_epi16(y, 8);
}

void greyRow(const QRgb* in, uchar* out, int w, bool premultiplied) {
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4));
        const __m128i p2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 8));
        const __m128i p3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 12));
        if (premultiplied) {
            // Only opaque blocks take the fast path; others are unpremultiplied one by one.
            const __m128i a = _mm_and_si128(_mm_and_si128(p0, p1), _mm_and_si128(p2, p3));
            const __m128i opaque = _mm_cmpeq_epi32(_mm_srli_epi32(a, 24), _mm_set1_epi32(0xff));
            if (_mm_movemask_epi8(opaque) != 0xffff) {
                for (int i = x; i < x + 16; ++i)
                    out[i] = lumaBT601(qAlpha(in[i]) == 255 ? in[i] : qUnpremultiply(in[i]));
                continue;
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(luma8(p0, p1), luma8(p2, p3)));
    }
    for (; x < w; ++x)
        out[x] = lumaBT601(premultiplied && qAlpha(in[x]) != 255 ? qUnpremultiply(in[x]) : in[x]);
}

// Source rows turned grey on demand, for the threshold's sliding window: a Grayscale8 image is
// read in place, anything else goes through a ring of grey rows just large enough for the window.
class GreyRows {
public:
    GreyRows(const QImage& image, int ringRows) {
        if (image.format() == QImage::Format_Grayscale8) {
            m_grey = image;
            return;
        }
        m_src = image;
        const QImage::Format f = m_src.format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
            f != QImage::Format_ARGB32_Premultiplied)
            m_src = m_src.convertToFormat(QImage::Format_ARGB32);
        m_premultiplied = m_src.format() == QImage::Format_ARGB32_Premultiplied;
        m_ringRows = std::min(ringRows, m_src.height());
        m_ring.resize(size_t(m_ringRows) * size_t(m_src.width()));
        m_tag.assign(size_t(m_ringRows), -1);
    }
    const uchar* row(int y) {
        if (!m_grey.isNull())
            return m_grey.constScanLine(y);
        const int slot = y % m_ringRows;
        uchar* r = m_ring.data() + size_t(slot) * size_t(m_src.width());
        if (m_tag[size_t(slot)] != y) {
            greyRow(reinterpret_cast<const QRgb*>(m_src.constScanLine(y)), r, m_src.width(), m_premultiplied);
            m_tag[size_t(slot)] = y;
        }
        return r;
    }

private:
    QImage m_grey;
    QImage m_src;
    bool m_premultiplied = false;
    int m_ringRows = 0;
    std::vector<uchar> m_ring;
    std::vector<int> m_tag;
};

// The threshold as one byte per pixel, 1 for black, 0 for white (Grayscale8 storage).
QImage thresholdBits(const QImage& image, int winSize, int offset) {
    const int w = image.width();
    const int h = image.height();
    QImage plane(w, h, QImage::Format_Grayscale8);
    // A window below 2 would hold no pixel at all.
    const int half = std::max(winSize, 2) / 2;
    // Rows y - h .. y + h are in use at once.
    GreyRows grey(image, 2 * half + 2);

    // A summed-area table kept one row at a time: colSum[x] is the sum of column x over the window's
    // rows, prefix[x] the sum of colSum[0 .. x-1]. Unsigned wrap-around is harmless: a window's true
    // sum (at most 4 h^2 * 255) fits in 32 bits, so differences of prefixes come out exact.
    std::vector<uint32_t> colSum(size_t(w), 0);
    std::vector<uint32_t> prefix(size_t(w) + 1, 0);
    auto addRow = [&](int row, bool add) {
        const uchar* g = grey.row(row);
        uint32_t* c = colSum.data();
        if (add)
            for (int x = 0; x < w; ++x)
                c[x] += g[x];
        else
            for (int x = 0; x < w; ++x)
                c[x] -= g[x];
    };
    for (int r = 0; r <= std::min(h - 1, half); ++r)
        addRow(r, true);

    // Black when grey < M - C with M = floor(sum / count). Without dividing:
    // floor(sum / count) > grey + C  <=>  sum >= (grey + C + 1) * count.
    const int64_t c1 = int64_t(offset) + 1;
    int64_t limit[256];
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            const int leaving = y - half; // old top row (y - 1) - h + 1
            const int entering = y + half;
            if (leaving >= 0)
                addRow(leaving, false);
            if (entering < h)
                addRow(entering, true);
        }
        const int top = std::max(0, y - half + 1);
        const int bottom = std::min(h - 1, y + half);
        const int64_t rows = bottom - top + 1;
        {
            uint32_t* pre = prefix.data();
            const uint32_t* c = colSum.data();
            for (int x = 0; x < w; ++x)
                pre[x + 1] = pre[x] + c[x];
        }
        const uchar* g = grey.row(y);
        uchar* o = plane.scanLine(y);
        const uint32_t* pre = prefix.data();
        auto decide = [&](int x) {
            const int left = std::max(0, x - half + 1);
            const int right = std::min(w - 1, x + half);
            const uint32_t sum = pre[right + 1] - pre[left];
            o[x] = int64_t(sum) >= (int64_t(g[x]) + c1) * rows * (right - left + 1);
        };
        // Border columns clip the window; the interior has one count, so its limits are a table.
        const int interiorBegin = std::min(w, std::max(0, half - 1));
        const int interiorEnd = std::max(interiorBegin, w - half); // exclusive
        for (int x = 0; x < interiorBegin; ++x)
            decide(x);
        if (interiorEnd > interiorBegin) {
            const int64_t count = rows * 2 * half;
            for (int v = 0; v < 256; ++v)
                limit[v] = (v + c1) * count;
            for (int x = interiorBegin; x < interiorEnd; ++x)
                o[x] = int64_t(pre[x + half + 1] - pre[x - half + 1]) >= limit[g[x]];
        }
        for (int x = interiorEnd; x < w; ++x)
            decide(x);
    }
    return plane;
}

// Speck removal in place on 0/1 bytes: every 8-connected black component of one or two pixels turns
// white, nothing else. A pixel is such a speck when its 3 x 3 neighbourhood (itself included) holds
// only itself, or itself and one neighbour whose own neighbourhood holds just the two of them.
// Strokes of any length keep every pixel: thin minus signs and fraction bars survive any number of
// bleaches.
void removeSpecks(QImage& bits) {
    const int w = bits.width();
    const int h = bits.height();
    // Black pixels around each pixel, itself included; the picture's outside counts as white.
    QImage counts(w, h, QImage::Format_Grayscale8);
    std::vector<uchar> vert(size_t(w) + 2, 0);
    for (int y = 0; y < h; ++y) {
        const uchar* above = y > 0 ? bits.constScanLine(y - 1) : nullptr;
        const uchar* row = bits.constScanLine(y);
        const uchar* below = y + 1 < h ? bits.constScanLine(y + 1) : nullptr;
        uchar* v = vert.data() + 1;
        for (int x = 0; x < w; ++x)
            v[x] = uchar(row[x] + (above ? above[x] : 0) + (below ? below[x] : 0));
        uchar* c = counts.scanLine(y);
        for (int x = 0; x < w; ++x)
            c[x] = uchar(v[x - 1] + v[x] + v[x + 1]);
    }
    // Decided on the picture as it came, so that clearing one pixel of a pair cannot save the other.
    QImage kept = bits.copy();
    for (int y = 0; y < h; ++y) {
        const uchar* row = bits.constScanLine(y);
        const uchar* c = counts.constScanLine(y);
        uchar* out = kept.scanLine(y);
        for (int x = 0; x < w; ++x) {
            if (!row[x] || c[x] > 2)
                continue;
            bool speck = c[x] == 1;
            if (c[x] == 2) { // the pair is a speck when the partner sees no third pixel either
                for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1); ++ny)
                    for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1); ++nx)
                        if ((nx != x || ny != y) && bits.constScanLine(ny)[nx])
                            speck = counts.constScanLine(ny)[nx] == 2;
            }
            if (speck)
                out[x] = 0;
        }
    }
    bits = std::move(kept);
}

// The picture as 0/1 bytes (1 = black) when every pixel's grey is pure black or pure white; nothing
// as soon as one is not (a photograph or a capture stops at its first row).
std::optional<QImage> blackWhiteBits(const QImage& image) {
    QImage src = image;
    const QImage::Format f = src.format();
    if (f != QImage::Format_Grayscale8 && f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 &&
        f != QImage::Format_ARGB32_Premultiplied)
        src = src.convertToFormat(QImage::Format_ARGB32);
    const bool grey = src.format() == QImage::Format_Grayscale8;
    const bool premultiplied = src.format() == QImage::Format_ARGB32_Premultiplied;
    const int w = src.width();
    QImage bits(w, src.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < src.height(); ++y) {
        uchar* b = bits.scanLine(y);
        if (grey)
            std::copy(src.constScanLine(y), src.constScanLine(y) + w, b);
        else
            greyRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)), b, w, premultiplied);
        for (int x = 0; x < w; ++x) {
            if (b[x] != 0 && b[x] != 255)
                return std::nullopt;
            b[x] = b[x] == 0;
        }
    }
    return bits;
}

// 0/1 bytes (1 = black) into a black-and-white picture: 1 -> 0, 0 -> 255.
QImage bitsToImage(QImage bits) {
    const int w = bits.width();
    const int h = bits.height();
    for (int y = 0; y < h; ++y) {
        uchar* b = bits.scanLine(y);
        for (int x = 0; x < w; ++x)
            b[x] = uchar(b[x] - 1);
    }
    return bits;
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
    QImage grey(src.width(), src.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < src.height(); ++y)
        greyRow(reinterpret_cast<const QRgb*>(src.constScanLine(y)), grey.scanLine(y), src.width(),
                premultiplied);
    return grey;
}

QImage LocalMeanThreshold(const QImage& image, int winSize, int offset) {
    if (image.isNull())
        return {};
    return bitsToImage(thresholdBits(image, winSize, offset));
}

QImage RemoveSpecks(const QImage& blackWhite) {
    if (blackWhite.isNull())
        return {};
    QImage bits = ToGrey(blackWhite).copy();
    const int w = bits.width();
    const int h = bits.height();
    for (int y = 0; y < h; ++y) {
        uchar* b = bits.scanLine(y);
        for (int x = 0; x < w; ++x)
            b[x] = b[x] < 128;
    }
    removeSpecks(bits);
    return bitsToImage(std::move(bits));
}

QImage Bleach(const QImage& image, int winSize, int offset) {
    if (image.isNull())
        return {};
    // A picture that is black and white already (bleached before) is taken as it is: thresholding it
    // again would hollow out its larger black areas, and 漂白全部 bleaches earlier pages each time.
    std::optional<QImage> bits = blackWhiteBits(image);
    if (!bits)
        bits = thresholdBits(image, winSize, offset);
    removeSpecks(*bits);
    return bitsToImage(std::move(*bits));
}

bool IsBlackAndWhite(const QImage& image) {
    return !image.isNull() && blackWhiteBits(image).has_value();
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
    // Resampling up and down again keeps a one-bit page as it was, so the strokes are widened
    // directly: the darkest channel values within the radius, first along rows, then along columns.
    const int r = std::max(1, int(std::lround(dpi / DefaultDpi)));
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width();
    const int h = src.height();
    auto paper = [](QRgb p) { return qAlpha(p) == 0 ? qRgba(255, 255, 255, 0) : p; };
    QImage rows(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(rows.scanLine(y));
        for (int x = 0; x < w; ++x) {
            int red = 255, green = 255, blue = 255;
            for (int i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i) {
                const QRgb p = paper(in[i]);
                red = std::min(red, qRed(p));
                green = std::min(green, qGreen(p));
                blue = std::min(blue, qBlue(p));
            }
            out[x] = qRgba(red, green, blue, qAlpha(in[x]));
        }
    }
    QImage thick(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(thick.scanLine(y));
        const QRgb* own = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            int red = 255, green = 255, blue = 255;
            for (int j = std::max(0, y - r); j <= std::min(h - 1, y + r); ++j) {
                const QRgb p = reinterpret_cast<const QRgb*>(rows.constScanLine(j))[x];
                red = std::min(red, qRed(p));
                green = std::min(green, qGreen(p));
                blue = std::min(blue, qBlue(p));
            }
            out[x] = qRgba(red, green, blue, qAlpha(own[x]));
        }
    }
    thick.setDotsPerMeterX(image.dotsPerMeterX());
    thick.setDotsPerMeterY(image.dotsPerMeterY());
    return thick.convertToFormat(image.format());
}

} // namespace ImageProcessing

QImage ImageProcessing::OnWhite(const QImage& image) {
    QImage plain(image.size(), QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter p(&plain);
    p.drawImage(0, 0, image);
    p.end();
    return plain;
}

QImage ImageProcessing::OtsuBinary(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::array<double, 256> histogram{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++histogram[row[x]];
    }
    const double total = double(grey.width()) * grey.height();
    double meanAll = 0;
    for (int i = 0; i < 256; ++i)
        meanAll += i * histogram[i];
    meanAll /= std::max(total, 1.0);
    // The level with the largest variance between the two classes; the first such level.
    double below = 0, meanBelow = 0, best = 0;
    int level = 0;
    for (int i = 0; i < 256; ++i) {
        const double p = histogram[i] / std::max(total, 1.0);
        const double q1 = below + p;
        if (q1 > 1e-9 && 1 - q1 > 1e-9) {
            const double m1 = (below * meanBelow + i * p) / q1;
            const double m2 = (meanAll - q1 * m1) / (1 - q1);
            const double between = q1 * (1 - q1) * (m1 - m2) * (m1 - m2);
            if (between > best) {
                best = between;
                level = i;
            }
            meanBelow = m1;
        } else if (q1 > 1e-9) {
            meanBelow = (below * meanBelow + i * p) / q1;
        }
        below = q1;
    }
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = row[x] > level ? 255 : 0;
    }
    return grey;
}
