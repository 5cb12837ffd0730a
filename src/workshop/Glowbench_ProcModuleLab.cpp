// L*a*b* conversion, Gaussian blur of a 16-bit plane and the unsharp mask on L*.
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_ProcModule.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace kx::workshop {

namespace {

// kXn and kZn divide X and Z before the cube-root lookup, and rgbIndices multiplies them back. Y
// is used unscaled.
constexpr double kXn = 0.9504492;
constexpr double kZn = 1.0889167;
// Below kEpsilon a component uses the line kSlope * t + kOffset instead of the cube root, and a
// dark Y gives L = kKappa * Y.
constexpr double kEpsilon = 0.008856;
constexpr double kKappa = 903.3;
constexpr double kSlope = 7.787;
constexpr double kOffset = 16.0 / 116.0;
// On the way back, kLThreshold splits L and kFThreshold splits f, choosing between the cube and
// the inverse of that line.
constexpr double kLThreshold = 7.999592;
constexpr double kFThreshold = 0.206893;

// Scalar rounding into the int16 range, used for the leftover values of storeRounded.
inline int16_t toInt16(double v)
{
    return static_cast<int16_t>(ClampRound(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

inline double fInverse(double f)
{
    return f > kFThreshold ? f * f * f : (f - kOffset) / kSlope;
}

// Nearest integer, halves to even, for |x| < 2^51: the FPU's own rounding of an add, written so
// the compiler can keep it in vector registers.
inline double roundHalfEven(double x)
{
    constexpr double kMagic = 6755399441055744.0;   // 2^52 + 2^51
    return (x + kMagic) - kMagic;
}

// A NaN x fails x > lo and comes back as lo, so a NaN index becomes 0.
inline double clampTo(double x, double lo, double hi)
{
    x = x > lo ? x : lo;
    return x < hi ? x : hi;
}

// Row stages of RgbToLab. Stage one gathers from the tables, stage two is straight arithmetic
// over the row (vectorised), stage three gathers the cube roots, stage four finishes.
struct LabRow {
    // Per-row scratch: X, Y and Z hold the matrix sums, ix..iz the cube-root table indices
    // 0..10000, and cx..cz the gathered cube roots.
    std::vector<double> X, Y, Z;
    std::vector<int32_t> ix, iy, iz;
    std::vector<double> cx, cy, cz;
    // Each vector is sized to one row. The row pass builds one LabRow per chunk and reuses it for
    // every row in that chunk.
    explicit LabRow(int n)
        : X(static_cast<size_t>(n)), Y(static_cast<size_t>(n)), Z(static_cast<size_t>(n)),
          ix(static_cast<size_t>(n)), iy(static_cast<size_t>(n)), iz(static_cast<size_t>(n)),
          cx(static_cast<size_t>(n)), cy(static_cast<size_t>(n)), cz(static_cast<size_t>(n))
    {
    }
};

// GCC builds an AVX2 clone and a default one and picks between them at load time from the CPU.
__attribute__((target_clones("avx2", "default")))
void labIndices(const double* X, const double* Y, const double* Z, int32_t* ix, int32_t* iy, int32_t* iz, int n)
{
    // Each index is round(t * 10000) with halves to even: t * 10000 = 2.5 gives 2 and 3.5 gives 4.
    // Values below 0 map to 0 and values above 1 map to 10000.
    for (int i = 0; i < n; ++i) {
        const double tx = X[i] / kXn;
        const double tz = Z[i] / kZn;
        // the tables end at 1; rounding may reach a little past it
        ix[i] = static_cast<int32_t>(roundHalfEven(clampTo(tx * 10000.0, 0.0, 10000.0)));
        iy[i] = static_cast<int32_t>(roundHalfEven(clampTo(Y[i] * 10000.0, 0.0, 10000.0)));
        iz[i] = static_cast<int32_t>(roundHalfEven(clampTo(tz * 10000.0, 0.0, 10000.0)));
    }
}

__attribute__((target_clones("avx2", "default")))
void labFinish(const double* X, const double* Y, const double* Z, const double* cx, const double* cy,
               const double* cz, int16_t* pl, int16_t* pa, int16_t* pb, int n)
{
    for (int i = 0; i < n; ++i) {
        const double y = Y[i];
        const double tx = X[i] / kXn;
        const double tz = Z[i] / kZn;
        // A dark Y takes the linear segment and L = kKappa * y, with y <= 0 forced to L = 0.
        // Otherwise fy is the gathered cube root and L = 116 * fy - 16.
        const bool darkY = y <= kEpsilon;
        const double fy = darkY ? kSlope * y + kOffset : cy[i];
        const double L = darkY ? (y <= 0 ? 0.0 : kKappa * y) : 116.0 * fy - 16.0;
        const double fx = tx <= kEpsilon ? kSlope * tx + kOffset : cx[i];
        const double fz = tz <= kEpsilon ? kSlope * tz + kOffset : cz[i];
        // All three planes store value * 200, rounded and clamped to int16: L = 50 becomes 10000,
        // and a and b keep their 500 and 200 factors before the scale.
        pl[i] = static_cast<int16_t>(roundHalfEven(clampTo(L * 200.0, -32768.0, 32767.0)));
        pa[i] = static_cast<int16_t>(roundHalfEven(clampTo(500.0 * (fx - fy) * 200.0, -32768.0, 32767.0)));
        pb[i] = static_cast<int16_t>(roundHalfEven(clampTo(200.0 * (fy - fz) * 200.0, -32768.0, 32767.0)));
    }
}

// Row stages of the way back: the lightness and colour parts come from per-value tables, the
// rest is arithmetic over the row; the encoding table is gathered at the end.
__attribute__((target_clones("avx2", "default")))
void rgbIndices(const double* fyRow, const double* yRow, const double* aRow, const double* bRow,
                const double (*mi)[3], int32_t* ir, int32_t* ig, int32_t* ib, int n)
{
    for (int i = 0; i < n; ++i) {
        const double fy = fyRow[i];
        const double Y = yRow[i];
        // aRow and bRow already hold a / 500 and b / 200 from UnsharpLab's tables, so fx and fz
        // are one add away from fy.
        const double fx = fy + aRow[i];
        const double fz = fy - bRow[i];
        const double X = kXn * fInverse(fx);
        const double Z = kZn * fInverse(fz);
        const double r = mi[0][0] * X + mi[0][1] * Y + mi[0][2] * Z;
        const double g = mi[1][0] * X + mi[1][1] * Y + mi[1][2] * Z;
        const double b = mi[2][0] * X + mi[2][1] * Y + mi[2][2] * Z;
        // Each channel is clamped to 0..1 before scaling, so the index into the encoding table
        // lies in 0..10000.
        ir[i] = static_cast<int32_t>(roundHalfEven(clampTo(r, 0.0, 1.0) * 10000.0));
        ig[i] = static_cast<int32_t>(roundHalfEven(clampTo(g, 0.0, 1.0) * 10000.0));
        ib[i] = static_cast<int32_t>(roundHalfEven(clampTo(b, 0.0, 1.0) * 10000.0));
    }
}

} // namespace

int TGlowbench_ProcModule::RgbToLab(const QImage& bitmap, TGlowbench_LabPlanes& planes)
{
    // Checks run in this order: module readiness, a null picture, then the planes' size and
    // allocation. Nothing is written until all of them pass.
    if (!m_ready)
        return NotReady;
    if (bitmap.isNull())
        return NoPicture;
    if (planes.width() != bitmap.width() || planes.height() != bitmap.height() || !planes.isAllocated())
        return SizeMismatch;
    QImage converted;
    const QImage* src = &bitmap;
    // The source is read as BGR888, so p[0], p[1] and p[2] below are blue, green and red.
    if (bitmap.format() != QImage::Format_BGR888) {
        converted = bitmap.convertToFormat(QImage::Format_BGR888);
        src = &converted;
    }

    // Products of two floats are exact in double, so these column tables give the same sums as
    // multiplying per pixel.
    struct Columns {
        double m[3][3][256];   // [xyz row][rgb column][value]
    };
    // The 9 * 256 doubles (18 KB) go on the heap. Each entry is m_m[i][j] * m_decode[v], so each
    // of a pixel's X, Y and Z takes three lookups and two adds.
    auto columns = std::make_unique<Columns>();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int v = 0; v < 256; ++v)
                columns->m[i][j][v] = static_cast<double>(m_m[i][j]) * static_cast<double>(m_decode[static_cast<size_t>(v)]);
    const Columns* const cols = columns.get();
    const float* const cube = m_cubeRoot.data();

    const int w = src->width();
    const int h = src->height();
    const uchar* const bits = src->constBits();
    const qsizetype bpl = src->bytesPerLine();
    int16_t* const pl = planes.L();
    int16_t* const pa = planes.A();
    int16_t* const pb = planes.B();
    // cols and cube are captured as pointers, so all workers share the tables; each worker builds
    // its own LabRow.
    RunRowPass(h, static_cast<long long>(w) * h, &m_progress, [=](int y0, int y1) {
        const auto& m = cols->m;
        LabRow t(w);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = bits + y * bpl;
            double* const X = t.X.data();
            double* const Y = t.Y.data();
            double* const Z = t.Z.data();
            for (int x = 0; x < w; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                X[x] = m[0][0][r] + m[0][1][g] + m[0][2][b];
                Y[x] = m[1][0][r] + m[1][1][g] + m[1][2][b];
                Z[x] = m[2][0][r] + m[2][1][g] + m[2][2][b];
            }
            // Stage order matters: the indices need X, Y and Z, the gather needs the indices, and
            // labFinish needs both the sums and the roots.
            labIndices(X, Y, Z, t.ix.data(), t.iy.data(), t.iz.data(), w);
            for (int x = 0; x < w; ++x) {
                // Each index is at most 10000, so m_cubeRoot needs at least 10001 entries.
                t.cx[static_cast<size_t>(x)] = cube[t.ix[static_cast<size_t>(x)]];
                t.cy[static_cast<size_t>(x)] = cube[t.iy[static_cast<size_t>(x)]];
                t.cz[static_cast<size_t>(x)] = cube[t.iz[static_cast<size_t>(x)]];
            }
            // Planes are row-major with a stride of exactly w values.
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
            labFinish(X, Y, Z, t.cx.data(), t.cy.data(), t.cz.data(), pl + row, pa + row, pb + row, w);
        }
    });
    return Done;
}

TGlowbench_ProcModule::GaussKernel TGlowbench_ProcModule::MakeKernel(double sigma)
{
    GaussKernel kernel;
    // There are 201 taps centred on index 100, so the radius can never exceed 100 and fits the
    // uint8_t radius.
    std::array<float, 201> k{};
    double sum = 0.0;
    for (int i = 0; i <= 200; ++i) {
        // BlurPlane rejects a sigma that is zero, negative or not finite before calling here.
        const double q = (i - 100) / sigma;
        k[static_cast<size_t>(i)] = static_cast<float>(std::exp(-q * q / 2.0));
        sum += k[static_cast<size_t>(i)];
    }
    // The taps are normalised over all 201 entries. The mirrored taps k[100 - e] and k[100 + e]
    // are equal because q only enters as q * q.
    for (float& v : k)
        v = static_cast<float>(v / sum);
    int j = 100;
    double total = 0.0;
    // Tail pairs are dropped from the outside in while the dropped weight stays below 1 / 510. The
    // loop stops with j one below the pair that pushed the total to at least 1 / 510, so that pair
    // is dropped as well, and j never goes below 1.
    while (total < 1.0 / 510.0 && j > 1) {
        total += 2.0 * k[static_cast<size_t>(100 + j)];
        --j;
    }
    const int r = std::max(1, j);
    kernel.radius = static_cast<uint8_t>(r);
    double kept = 0.0;
    // The kept taps are renormalised to sum 1 and stored at the same offsets 100 - r .. 100 + r in
    // kernel.taps.
    for (int i = 100 - r; i <= 100 + r; ++i)
        kept += k[static_cast<size_t>(i)];
    for (int i = 100 - r; i <= 100 + r; ++i)
        kernel.taps[static_cast<size_t>(i)] = static_cast<float>(k[static_cast<size_t>(i)] / kept);
    return kernel;
}

namespace {

// Taps are floats and the plane holds 16-bit integers, so every product is exact in double. When
// all products also sit on one grid narrow enough for 53 bits, every partial sum is exact too:
// the total then does not depend on the order of the additions, and mirrored taps may share one
// multiplication, k * (a + b), which is the same exact value as k * a + k * b.
bool sumsAreExact(const double* taps, int count)
{
    int finest = std::numeric_limits<int>::max();
    double weight = 0.0;
    for (int i = 0; i < count; ++i) {
        if (taps[i] == 0.0)
            continue;
        int e = 0;
        std::frexp(taps[i], &e);
        // frexp puts |tap| in [2^(e-1), 2^e), so a float's 24-bit mantissa places its last bit at
        // 2^(e-24). The smallest such exponent gives the common grid.
        finest = std::min(finest, e - 24);   // last bit of a float mantissa
        weight += std::abs(taps[i]);
    }
    // All-zero taps report false and take the in-order path.
    if (finest == std::numeric_limits<int>::max())
        return false;
    // largest partial sum, in units of the grid, must stay below 2^53
    const double largest = weight * 65536.0;
    // log2(largest) - finest is the number of grid bits the biggest sum can need; below 52 it fits
    // a double's 53-bit mantissa.
    return std::log2(largest) - finest < 52.0;
}

// acc[i] = sum over e of taps[e] * src[i + e], e = 0..2r: in order, or mirrored pairs when exact.
__attribute__((target_clones("avx2", "default")))
void convolveLine(const double* src, double* acc, int n, const double* taps, int r, bool paired)
{
    // Paired mode relies on taps[r - e] == taps[r + e], which MakeKernel's mirrored taps give, and
    // reads only the upper half.
    if (paired) {
        const double kc = taps[r];
        for (int i = 0; i < n; ++i)
            acc[i] = kc * src[i + r];
        for (int e = 1; e <= r; ++e) {
            const double ke = taps[r + e];
            const double* lo = src + r - e;
            const double* hi = src + r + e;
            for (int i = 0; i < n; ++i)
                acc[i] += ke * (lo[i] + hi[i]);
        }
        return;
    }
    // src must hold n + 2r values, since output i uses src[i] .. src[i + 2r].
    for (int i = 0; i < n; ++i)
        acc[i] = 0.0;
    for (int e = 0; e <= 2 * r; ++e) {
        const double ke = taps[e];
        const double* in = src + e;
        for (int i = 0; i < n; ++i)
            acc[i] += ke * in[i];
    }
}

// The same over 2r+1 separate rows (the column pass): acc[i] = sum taps[e] * rows[e][i].
__attribute__((target_clones("avx2", "default")))
void convolveRows(const double* const* rows, double* acc, int n, const double* taps, int r, bool paired)
{
    if (paired) {
        const double kc = taps[r];
        // rows may repeat a pointer at the picture edges; the sum then counts that row more than
        // once.
        const double* mid = rows[r];
        for (int i = 0; i < n; ++i)
            acc[i] = kc * mid[i];
        for (int e = 1; e <= r; ++e) {
            const double ke = taps[r + e];
            const double* lo = rows[r - e];
            const double* hi = rows[r + e];
            for (int i = 0; i < n; ++i)
                acc[i] += ke * (lo[i] + hi[i]);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
        acc[i] = 0.0;
    for (int e = 0; e <= 2 * r; ++e) {
        const double ke = taps[e];
        const double* in = rows[e];
        for (int i = 0; i < n; ++i)
            acc[i] += ke * in[i];
    }
}

// Rounds (halves to even) and stores; the sums of a normalised kernel stay inside 16 bits.
void storeRounded(const double* acc, int16_t* out, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Four values are handled per step. _mm_cvtpd_epi32 converts under the current MXCSR rounding
    // mode, which is nearest-even by default, and _mm_packs_epi32 saturates to int16. The n % 4
    // leftovers go through toInt16.
    for (; i + 4 <= n; i += 4) {
        const __m128i lo = _mm_cvtpd_epi32(_mm_loadu_pd(acc + i));
        const __m128i hi = _mm_cvtpd_epi32(_mm_loadu_pd(acc + i + 2));
        const __m128i v = _mm_unpacklo_epi64(lo, hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(v, v));
    }
#endif
    for (; i < n; ++i)
        out[i] = toInt16(acc[i]);
}

} // namespace

int TGlowbench_ProcModule::BlurPlane(int16_t* plane, int width, double sigma, int height)
{
    // A null plane or a non-positive size returns BadArgument before the progress meter is
    // touched.
    if (!plane || width <= 0 || height <= 0)
        return BadArgument;
    // A zero or negative sigma has no bell to blur with; the plane stays as it is.
    if (!(sigma > 0.0) || !std::isfinite(sigma))
        return BadArgument;
    const GaussKernel kernel = MakeKernel(sigma);
    const int r = kernel.radius;
    // k[0..2r] holds the trimmed kernel as doubles with the centre at k[r]. Entries past 2r are
    // left unset and never read.
    double k[201];
    for (int e = -r; e <= r; ++e)
        k[e + r] = kernel.taps[static_cast<size_t>(100 + e)];
    const double* const taps = k;
    // The exactness test is made once per call, so the row and column passes use the same
    // summation.
    const bool paired = sumsAreExact(k, 2 * r + 1);

    m_progress.ResetProgress();
    // Progress counts height row steps and then width column steps through StepStarted, so the
    // whole blur is one 0..100 run.
    const long long lines = static_cast<long long>(width) + height;
    long long reported = 0;
    auto reportUpTo = [&](long long upTo) {
        for (; reported < upTo; ++reported)
            m_progress.StepStarted(reported, lines);
    };
    const long long pixels = static_cast<long long>(width) * height;

    // Rows: each line from a padded copy of itself.
    ParallelChunks(
        height, std::max(1, 8192 / width), pixels,
        [=](int y0, int y1) {
            // Each chunk holds max(1, 8192 / width) rows (width 1000 gives 8). It keeps a padded
            // line buffer of width + 2r values and an accumulator.
            std::vector<double> buf(static_cast<size_t>(width + 2 * r));
            std::vector<double> acc(static_cast<size_t>(width));
            for (int y = y0; y < y1; ++y) {
                int16_t* line = plane + static_cast<size_t>(y) * static_cast<size_t>(width);
                // Edges repeat: positions left of 0 copy line[0], and positions right of width - 1
                // copy line[width - 1].
                for (int i = -r; i < width + r; ++i)
                    buf[static_cast<size_t>(i + r)] = line[ClampInt(i, 0, width - 1)];
                convolveLine(buf.data(), acc.data(), width, taps, r, paired);
                // Writing over the line is fine because the convolution read only the padded copy.
                storeRounded(acc.data(), line, width);
            }
        },
        [&](int upTo) { reportUpTo(upTo); });

    // Columns, a band at a time: a ring of the last 2r+1 source rows lets the band be written in place.
    constexpr int kBand = 256;
    // Bands are 256 columns wide: width 600 gives 3 bands, the last one 88 wide.
    const int bands = (width + kBand - 1) / kBand;
    const int ringRows = 2 * r + 1;
    // Each band is one unit of work. The progress callback turns finished bands into columns,
    // capped at width, and adds them after the height row steps.
    ParallelChunks(
        bands, 1, pixels,
        [=](int b0, int b1) {
            std::vector<double> ring(static_cast<size_t>(ringRows) * kBand);
            std::vector<double> acc(static_cast<size_t>(kBand));
            std::vector<const double*> rows(static_cast<size_t>(ringRows));
            for (int band = b0; band < b1; ++band) {
                const int x0 = band * kBand;
                const int bw = std::min(kBand, width - x0);
                // Row y lives in slot y % (2r + 1), so the 2r + 1 rows y - r .. y + r always sit
                // in different slots.
                auto slotOf = [&](int row) { return ring.data() + static_cast<size_t>(row % ringRows) * kBand; };
                auto load = [&](int row) {
                    const int16_t* src = plane + static_cast<size_t>(row) * static_cast<size_t>(width) + x0;
                    double* dst = slotOf(row);
                    for (int i = 0; i < bw; ++i)
                        dst[i] = src[i];
                };
                // Rows 0..r-1 are preloaded, or fewer when the height is small. The loop then adds
                // row y + r just before it computes output row y.
                for (int row = 0; row <= std::min(r - 1, height - 1); ++row)
                    load(row);
                for (int y = 0; y < height; ++y) {
                    // Loading row y + r reuses the slot of row y - r - 1, which no later output
                    // needs. Row y was copied into the ring before its plane row is overwritten,
                    // so the in-place store never feeds back into the sums.
                    if (y + r <= height - 1)
                        load(y + r);
                    for (int e = -r; e <= r; ++e)
                        rows[static_cast<size_t>(e + r)] = slotOf(ClampInt(y + e, 0, height - 1));
                    convolveRows(rows.data(), acc.data(), bw, taps, r, paired);
                    storeRounded(acc.data(), plane + static_cast<size_t>(y) * static_cast<size_t>(width) + x0, bw);
                }
            }
        },
        [&](int upTo) { reportUpTo(height + std::min<long long>(width, static_cast<long long>(upTo) * kBand)); });

    m_progress.ResetProgress();
    return Done;
}

int TGlowbench_ProcModule::UnsharpLab(QImage& bitmap, const TGlowbench_LabPlanes& planes, int threshold,
                                      int amount, const int16_t* blurred)
{
    if (!m_ready)
        return NotReady;
    if (!Ensure24(bitmap))
        return NoPicture;
    // A null blurred plane is reported as SizeMismatch, as are planes that are unallocated or of
    // another size.
    if (!blurred || !planes.isAllocated() || planes.width() != bitmap.width() || planes.height() != bitmap.height())
        return SizeMismatch;
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const int16_t* const pl = planes.L();
    const int16_t* const pa = planes.A();
    const int16_t* const pb = planes.B();
    const uint8_t* const enc = m_encode.data();
    // m_minv is copied into a local double matrix that rgbIndices receives by pointer.
    double mi[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mi[i][j] = m_minv[i][j];

    // Parts that depend on one plane value only, computed once per value exactly as per pixel.
    struct Lightness {
        double fy, Y;
    };
    std::vector<Lightness> fromL;
    std::vector<double> fromA, fromB;
    // The three tables are allocated before any pixel changes, so a failure returns NoMemory with
    // the picture untouched.
    try {
        fromL.resize(20001);
        fromA.resize(65536);
        fromB.resize(65536);
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    for (int L = 0; L <= 20000; ++L) {
        // Index L is lightness * 200 in 0..20000, converted in float: L = 10000 gives l = 50 and
        // fy = 66 / 116.
        const float l = static_cast<float>(L) / 200.0f;
        Lightness& e = fromL[static_cast<size_t>(L)];
        if (l > kLThreshold) {
            e.fy = (l + 16.0) / 116.0;
            e.Y = e.fy * e.fy * e.fy;
        } else {
            e.Y = l / kKappa;
            e.fy = kSlope * e.Y + kOffset;
        }
    }
    // Each signed plane value v gets v / 200 / 500 for a and v / 200 / 200 for b. The pointers
    // below are offset by 32768, so ta[v] and tb[v] take v directly.
    for (int v = -32768; v <= 32767; ++v) {
        fromA[static_cast<size_t>(v + 32768)] = (v / 200.0) / 500.0;
        fromB[static_cast<size_t>(v + 32768)] = (v / 200.0) / 200.0;
    }
    const Lightness* const tl = fromL.data();
    const double* const ta = fromA.data() + 32768;
    const double* const tb = fromB.data() + 32768;

    const double(*const mip)[3] = mi;
    RunRowPass(h, static_cast<long long>(w) * h, &m_progress, [=](int y0, int y1) {
        std::vector<double> fyRow(static_cast<size_t>(w)), yRow(static_cast<size_t>(w));
        std::vector<double> aRow(static_cast<size_t>(w)), bRow(static_cast<size_t>(w));
        std::vector<int32_t> ir(static_cast<size_t>(w)), ig(static_cast<size_t>(w)), ib(static_cast<size_t>(w));
        for (int y = y0; y < y1; ++y) {
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x) {
                const size_t at = row + static_cast<size_t>(x);
                // The lightness index is whatever SharpenedL returns for the original and blurred
                // L at this threshold and amount; fromL covers 0..20000.
                const Lightness& e = tl[SharpenedL(pl[at], blurred[at], threshold, amount)];
                fyRow[static_cast<size_t>(x)] = e.fy;
                yRow[static_cast<size_t>(x)] = e.Y;
                aRow[static_cast<size_t>(x)] = ta[pa[at]];
                bRow[static_cast<size_t>(x)] = tb[pb[at]];
            }
            rgbIndices(fyRow.data(), yRow.data(), aRow.data(), bRow.data(), mip, ir.data(), ig.data(), ib.data(), w);
            uint8_t* p = bits + y * bpl;
            // Bytes are written back in the order RgbToLab reads them: offset 2 from the red index
            // and offset 0 from the blue one.
            for (int x = 0; x < w; ++x, p += 3) {
                p[2] = enc[ir[static_cast<size_t>(x)]];
                p[1] = enc[ig[static_cast<size_t>(x)]];
                p[0] = enc[ib[static_cast<size_t>(x)]];
            }
        }
    });
    return Done;
}

} // namespace kx::workshop
