/*
 * Resizes 24-bit bitmaps either by nearest neighbour or by a separable Lanczos-3 filter. makeTaps
 * turns each axis into integer weight tables, one per target index. The picture then goes through
 * a horizontal and a vertical pass with an intermediate bitmap between them, in the order a cost
 * estimate favours, and parallelRows splits each pass across threads. On x86-64 processors with
 * SSSE3, the horizontal pass uses paired weights from makePairWeights and falls back to the plain
 * loop for any pixel whose load would leave the row. resolveFilterSetting maps an integer setting
 * and the scale to a filter.
 */
#include "imaging/Resample.h"

#include <algorithm>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace kx::imaging {

namespace {

// Weights are fixed point with 14 fraction bits, so kOne = 16384 stands for 1.0.
constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

// Taps of every target index along one direction: target i reads source indices
// start[i] .. start[i] + count[i] - 1 with weights w[i * stride + k] (sum = kOne).
struct Taps {
    std::vector<int> start, count;
    std::vector<int16_t> weights;
    int stride = 0;
};

Taps makeTaps(int inN, int outN)
{
    Taps t;
    const double ratio = double(inN) / outN;
    // When shrinking, the kernel is stretched by the ratio so every source pixel contributes.
    // Going from 1000 to 250 gives ratio 4, support 12 and a stride of 26 taps, while any
    // enlargement keeps support 3 and stride 8.
    const double scale = std::max(ratio, 1.0);
    const double support = 3.0 * scale;
    t.stride = int(std::ceil(support * 2)) + 2;
    t.start.resize(size_t(outN));
    t.count.resize(size_t(outN));
    t.weights.assign(size_t(outN) * size_t(t.stride), 0);
    std::vector<double> w(size_t(t.stride));
    for (int i = 0; i < outN; ++i) {
        // Pixel centres are matched. Target 0 of 1000 to 250 lies at source 1.5 and reads taps -10
        // to 13; taps -10 to -1 fold onto pixel 0, giving first 0 and n 14.
        const double centre = (i + 0.5) * ratio - 0.5;
        int lo = int(std::floor(centre - support)) + 1;
        int hi = int(std::ceil(centre + support)) - 1;
        // Taps outside the picture fold onto its edge pixels.
        const int first = std::clamp(lo, 0, inN - 1), last = std::clamp(hi, 0, inN - 1);
        const int n = last - first + 1;
        std::fill(w.begin(), w.begin() + n, 0.0);
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double v = lanczos3((j - centre) / scale);
            w[size_t(std::clamp(j, 0, inN - 1) - first)] += v;
            sum += v;
        }
        // If the weights cancel out, the source pixel nearest the centre takes the whole weight.
        if (sum == 0) {
            w[size_t(std::clamp(int(std::lround(centre)), first, last) - first)] = 1;
            sum = 1;
        }
        int16_t* out = &t.weights[size_t(i) * size_t(t.stride)];
        int total = 0, biggest = 0;
        for (int k = 0; k < n; ++k) {
            out[k] = int16_t(std::lround(w[size_t(k)] / sum * kOne));
            total += out[k];
            if (out[k] > out[biggest])
                biggest = k;
        }
        // Rounding can leave the integers a few units off kOne. The difference goes to the largest
        // weight, so every table sums to exactly kOne and a flat colour stays flat.
        out[biggest] = int16_t(out[biggest] + (kOne - total));
        t.start[size_t(i)] = first;
        t.count[size_t(i)] = n;
    }
    return t;
}

// Adds half of kOne before the shift to round, then clamps, since the negative lobes can push sums
// below 0 or above 255.
inline uint8_t clampToByte(int32_t acc)
{
    const int32_t v = (acc + (kOne >> 1)) >> kShift;
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Changes only the width. dst rows are written through a cast of constScanLine, which relies on
// resampled having already called bits().
void horizontalRows(const Bitmap& src, Bitmap& dst, const Taps& t, int y0, int y1)
{
    const int outW = dst.width();
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = src.constScanLine(y);
        uint8_t* d = const_cast<uint8_t*>(dst.constScanLine(y));
        for (int x = 0; x < outW; ++x) {
            const int16_t* w = &t.weights[size_t(x) * size_t(t.stride)];
            const uint8_t* p = s + t.start[size_t(x)] * 3;
            int32_t b = 0, g = 0, r = 0;
            for (int k = 0, n = t.count[size_t(x)]; k < n; ++k, p += 3) {
                b += w[k] * p[0];
                g += w[k] * p[1];
                r += w[k] * p[2];
            }
            d[x * 3] = clampToByte(b);
            d[x * 3 + 1] = clampToByte(g);
            d[x * 3 + 2] = clampToByte(r);
        }
    }
}

#if defined(__x86_64__)
// The horizontal pass two taps at a time: the bytes of two neighbouring pixels are spread into
// 16-bit pairs (b0 b1 g0 g1 r0 r1) and one multiply-add per pair gives all three channels.
// Same integer sums as the plain loop, so the same pixels.
struct PairWeights {
    std::vector<int16_t> weights;  // per target x: ceil(count / 2) pairs of 8 (w, w', w, w', w, w', 0, 0)
    std::vector<int> firstPair;    // index of x's first pair (in pairs)
    std::vector<bool> fast;        // whether every pair of x may load 8 bytes inside the row
};

PairWeights makePairWeights(const Taps& t, int inW)
{
    PairWeights pw;
    const size_t outW = t.start.size();
    pw.firstPair.resize(outW);
    pw.fast.resize(outW);
    for (size_t x = 0; x < outW; ++x) {
        pw.firstPair[x] = int(pw.weights.size() / 8);
        const int n = t.count[x];
        const int16_t* w = &t.weights[x * size_t(t.stride)];
        // An odd tap count gets a zero second weight in the last pair, so the extra pixel is
        // loaded but adds nothing.
        for (int k = 0; k < n; k += 2) {
            const int16_t a = w[k], b = k + 1 < n ? w[k + 1] : int16_t(0);
            pw.weights.insert(pw.weights.end(), {a, b, a, b, a, b, 0, 0});
        }
        // The last pair loads 8 bytes from pixel lastPairStart. If they would pass the row's end,
        // x uses the scalar loop. For example, with inW 10 (30 bytes), start 6 and 4 taps, the
        // last pair starts at pixel 8, and 24 + 8 = 32 > 30, so x is not fast.
        const int lastPairStart = t.start[x] + ((n - 1) / 2) * 2;
        pw.fast[x] = (lastPairStart * 3 + 8) <= inW * 3;
    }
    return pw;
}

__attribute__((target("ssse3"))) void horizontalRowsPaired(const Bitmap& src, Bitmap& dst, const Taps& t,
                                                          const PairWeights& pw, int y0, int y1)
{
    const int outW = dst.width();
    // The shuffle takes bytes 0, 3, 1, 4, 2, 5 of two BGR pixels into the low halves of 16-bit
    // lanes; -128 zeroes a byte, so the high halves and the top two lanes are 0.
    const __m128i spread = _mm_setr_epi8(0, -128, 3, -128, 1, -128, 4, -128, 2, -128, 5, -128, -128, -128, -128, -128);
    const __m128i half = _mm_set1_epi32(kOne >> 1);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* s = src.constScanLine(y);
        uint8_t* d = const_cast<uint8_t*>(dst.constScanLine(y));
        for (int x = 0; x < outW; ++x, d += 3) {
            const size_t xi = size_t(x);
            if (!pw.fast[xi]) {
                const int16_t* w = &t.weights[xi * size_t(t.stride)];
                const uint8_t* p = s + t.start[xi] * 3;
                int32_t b = 0, g = 0, r = 0;
                for (int k = 0, n = t.count[xi]; k < n; ++k, p += 3) {
                    b += w[k] * p[0];
                    g += w[k] * p[1];
                    r += w[k] * p[2];
                }
                d[0] = clampToByte(b);
                d[1] = clampToByte(g);
                d[2] = clampToByte(r);
                continue;
            }
            const uint8_t* p = s + t.start[xi] * 3;
            const int16_t* w = &pw.weights[size_t(pw.firstPair[xi]) * 8];
            const int pairs = (t.count[xi] + 1) / 2;
            __m128i acc = _mm_setzero_si128();
            for (int j = 0; j < pairs; ++j, p += 6, w += 8) {
                const __m128i px = _mm_shuffle_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), spread);
                // madd multiplies each 16-bit pair by (w, w') and adds the two products into one
                // 32-bit lane per channel; the fourth lane stays 0.
                acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_loadu_si128(reinterpret_cast<const __m128i*>(w))));
            }
            // Same rounding as clampToByte; the two saturating packs clamp to 0..255 and leave
            // blue, green and red in the low three bytes.
            acc = _mm_srai_epi32(_mm_add_epi32(acc, half), kShift);
            const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(acc, acc), acc);
            const uint32_t bgr = uint32_t(_mm_cvtsi128_si32(packed));
            d[0] = uint8_t(bgr);
            d[1] = uint8_t(bgr >> 8);
            d[2] = uint8_t(bgr >> 16);
        }
    }
}

bool pairedPassAvailable()
{
    // The processor check runs once, on first use of the static.
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}
#endif

// Whole rows at a time: wide vector units (where the processor has them) take many bytes per step.
__attribute__((target_clones("avx2", "default"))) void verticalRows(const Bitmap& src, Bitmap& dst, const Taps& t, int y0, int y1)
{
    // Source and target of this pass have the same width; only the row count changes.
    const int n3 = dst.width() * 3;
    std::vector<int32_t> acc(static_cast<size_t>(n3));
    for (int y = y0; y < y1; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int16_t* w = &t.weights[size_t(y) * size_t(t.stride)];
        // Each source row is scaled by one weight and added across the whole row, a plain loop the
        // compiler can vectorise in the avx2 clone.
        for (int k = 0, n = t.count[size_t(y)]; k < n; ++k) {
            const uint8_t* s = src.constScanLine(t.start[size_t(y)] + k);
            const int32_t wk = w[k];
            int32_t* a = acc.data();
            for (int i = 0; i < n3; ++i)
                a[i] += wk * s[i];
        }
        uint8_t* d = const_cast<uint8_t*>(dst.constScanLine(y));
        for (int i = 0; i < n3; ++i)
            d[i] = clampToByte(acc[size_t(i)]);
    }
}

// Splits the rows into chunks of ceil(rows / threads); the calling thread does the first chunk and
// joins the others before returning, so fn may capture locals by reference. With 10 rows and 4
// threads the chunks are [0,3), [3,6), [6,9) and [9,10); 7 rows on 4 threads run on one thread,
// since that is fewer than two rows per thread.
template <typename Fn>
void parallelRows(int rows, int threads, Fn fn)
{
    if (threads <= 1 || rows < 2 * threads) {
        fn(0, rows);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(threads - 1));
    const int chunk = (rows + threads - 1) / threads;
    for (int i = 1; i < threads; ++i) {
        const int a = i * chunk, b = std::min(rows, a + chunk);
        if (a < b)
            pool.emplace_back([=] { fn(a, b); });
    }
    fn(0, std::min(rows, chunk));
    for (auto& th : pool)
        th.join();
}

// Each target pixel takes the source pixel under its centre, index floor((2x + 1) * inW / (2 *
// outW)) computed in 64 bits; scaling 3 pixels to 2 picks 0 and 2.
Bitmap nearest(const Bitmap& src, int outW, int outH)
{
    Bitmap dst = makeBitmap(outW, outH);
    if (dst.isNull())
        return dst;
    const int inW = src.width(), inH = src.height();
    std::vector<int> xs(static_cast<size_t>(outW));
    for (int x = 0; x < outW; ++x)
        xs[size_t(x)] = int((int64_t(2 * x + 1) * inW) / (2 * int64_t(outW))) * 3;
    for (int y = 0; y < outH; ++y) {
        const int sy = int((int64_t(2 * y + 1) * inH) / (2 * int64_t(outH)));
        const uint8_t* s = src.constScanLine(sy);
        uint8_t* d = dst.scanLine(y);
        for (int x = 0; x < outW; ++x, d += 3) {
            const uint8_t* p = s + xs[size_t(x)];
            d[0] = p[0];
            d[1] = p[1];
            d[2] = p[2];
        }
    }
    return dst;
}

} // namespace

// A setting of 0 or less, or an empty source, means no filtering. Setting 1 filters small targets
// (a side of 300 or less), any enlargement and shrinks below 0.3, so 2000x1500 to 1000x750 gets
// none. Any other setting filters unless either scale lies in [0.95, 1), as 1000 to 960 does.
ResampleFilter resolveFilterSetting(int setting, int fromWidth, int fromHeight, int toWidth, int toHeight)
{
    if (setting <= 0 || fromWidth <= 0 || fromHeight <= 0)
        return ResampleFilter::None;
    const double sx = double(toWidth) / fromWidth, sy = double(toHeight) / fromHeight;
    if (setting == 1) {
        const bool small = toWidth <= 300 || toHeight <= 300;
        const bool enlarging = sx > 1 || sy > 1;
        return small || enlarging || sx < 0.3 || sy < 0.3 ? ResampleFilter::Lanczos3 : ResampleFilter::None;
    }
    const auto nearOne = [](double s) { return s >= 0.95 && s < 1; };
    return nearOne(sx) || nearOne(sy) ? ResampleFilter::None : ResampleFilter::Lanczos3;
}

// Lanczos kernel with a = 3: sinc(x) * sinc(x / 3), zero from 3 on. Near 0 it returns 1 to avoid
// 0/0.
double lanczos3(double x)
{
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= 3.0)
        return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

Bitmap resampled(const Bitmap& source, int width, int height, ResampleFilter filter, int threads)
{
    if (!isBitmap(source) || !bitmapSizeAllowed(width, height))
        return {};
    // An unchanged size returns a copy, never a filtered picture.
    if (width == source.width() && height == source.height())
        return source.copy();
    if (filter == ResampleFilter::None)
        return nearest(source, width, height);

    // With threads at 0 or less, the count follows the work: more than 200000 pixel visits over
    // both passes use pixelLoopThreads().
    if (threads <= 0) {
        const double work = double(source.height()) * width + double(height) * width;
        threads = work > 2e5 ? pixelLoopThreads() : 1;
    }
    const Taps tx = makeTaps(source.width(), width);
    const Taps ty = makeTaps(source.height(), height);
    // The vertical pass runs over whole rows and vectorises; the horizontal one does not. Put the
    // larger share of the work into the vertical pass (weighted by how much slower the other is).
    const double tapsX = double(tx.stride), tapsY = double(ty.stride);
    // Each horizontal tap counts four times. The result is the same either way, but verticalFirst
    // makes mid source width by target height, and otherwise mid is target width by source height.
    const double costHorizontalFirst = 4.0 * source.height() * width * tapsX + double(height) * width * tapsY;
    const double costVerticalFirst = double(height) * source.width() * tapsY + 4.0 * height * width * tapsX;
    const bool verticalFirst = costVerticalFirst < costHorizontalFirst;
    Bitmap mid = verticalFirst ? makeBitmap(source.width(), height) : makeBitmap(width, source.height());
    Bitmap dst = makeBitmap(width, height);
    if (mid.isNull() || dst.isNull())
        return {};
    // Take the non-const pointers once so the worker threads never detach a shared image.
    (void)mid.bits();
    (void)dst.bits();
    std::function<void(const Bitmap&, Bitmap&, int, int)> horizontal = [&](const Bitmap& from, Bitmap& to, int a, int b) {
        horizontalRows(from, to, tx, a, b);
    };
#if defined(__x86_64__)
    // pairs lives in this scope because the replacement lambda captures it by reference for both
    // passes.
    PairWeights pairs;
    if (pairedPassAvailable()) {
        pairs = makePairWeights(tx, source.width());
        horizontal = [&](const Bitmap& from, Bitmap& to, int a, int b) { horizontalRowsPaired(from, to, tx, pairs, a, b); };
    }
#endif
    // Both passes of one order share mid; the second parallelRows starts only after the first has
    // joined all its threads.
    if (verticalFirst) {
        parallelRows(height, threads, [&](int a, int b) { verticalRows(source, mid, ty, a, b); });
        parallelRows(height, threads, [&](int a, int b) { horizontal(mid, dst, a, b); });
    } else {
        parallelRows(source.height(), threads, [&](int a, int b) { horizontal(source, mid, a, b); });
        parallelRows(height, threads, [&](int a, int b) { verticalRows(mid, dst, ty, a, b); });
    }
    return dst;
}

} // namespace kx::imaging
