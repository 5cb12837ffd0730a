// L*a*b* conversion, Gaussian blur of a 16-bit plane and the unsharp mask on L*.
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_ProcModule.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kx::workshop {

namespace {

constexpr double kXn = 0.9504492;
constexpr double kZn = 1.0889167;
constexpr double kEpsilon = 0.008856;
constexpr double kKappa = 903.3;
constexpr double kSlope = 7.787;
constexpr double kOffset = 16.0 / 116.0;
constexpr double kLThreshold = 7.999592;
constexpr double kFThreshold = 0.206893;

inline int16_t toInt16(double v)
{
    return static_cast<int16_t>(ClampRound(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

inline int cubeIndex(double t)
{
    // rounding can only push a little past the end of the table
    return t >= 1.0 ? 10000 : RoundEven(t * 10000.0);
}

inline double fInverse(double f)
{
    return f > kFThreshold ? f * f * f : (f - kOffset) / kSlope;
}

} // namespace

int TGlowbench_ProcModule::RgbToLab(const QImage& bitmap, TGlowbench_LabPlanes& planes)
{
    if (!m_ready)
        return NotReady;
    if (bitmap.isNull())
        return NoPicture;
    if (planes.width() != bitmap.width() || planes.height() != bitmap.height() || !planes.isAllocated())
        return SizeMismatch;
    QImage converted;
    const QImage* src = &bitmap;
    if (bitmap.format() != QImage::Format_BGR888) {
        converted = bitmap.convertToFormat(QImage::Format_BGR888);
        src = &converted;
    }

    // Products of two floats are exact in double, so these column tables give the same sums as
    // multiplying per pixel.
    struct Columns {
        double m[3][3][256];   // [xyz row][rgb column][value]
    };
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
    RunRowPass(h, static_cast<long long>(w) * h, &m_progress, [=](int y0, int y1) {
        const auto& m = cols->m;
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = bits + y * bpl;
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                const double X = m[0][0][r] + m[0][1][g] + m[0][2][b];
                const double Y = m[1][0][r] + m[1][1][g] + m[1][2][b];
                const double Z = m[2][0][r] + m[2][1][g] + m[2][2][b];
                double L, fy;
                if (Y <= kEpsilon) {
                    L = Y <= 0 ? 0.0 : kKappa * Y;
                    fy = kSlope * Y + kOffset;
                } else {
                    fy = cube[cubeIndex(Y)];
                    L = 116.0 * fy - 16.0;
                }
                const double tx = X / kXn;
                const double tz = Z / kZn;
                const double fx = tx <= kEpsilon ? kSlope * tx + kOffset : static_cast<double>(cube[cubeIndex(tx)]);
                const double fz = tz <= kEpsilon ? kSlope * tz + kOffset : static_cast<double>(cube[cubeIndex(tz)]);
                pl[row + static_cast<size_t>(x)] = toInt16(L * 200.0);
                pa[row + static_cast<size_t>(x)] = toInt16(500.0 * (fx - fy) * 200.0);
                pb[row + static_cast<size_t>(x)] = toInt16(200.0 * (fy - fz) * 200.0);
            }
        }
    });
    return Done;
}

TGlowbench_ProcModule::GaussKernel TGlowbench_ProcModule::MakeKernel(double sigma)
{
    GaussKernel kernel;
    std::array<float, 201> k{};
    double sum = 0.0;
    for (int i = 0; i <= 200; ++i) {
        const double q = (i - 100) / sigma;
        k[static_cast<size_t>(i)] = static_cast<float>(std::exp(-q * q / 2.0));
        sum += k[static_cast<size_t>(i)];
    }
    for (float& v : k)
        v = static_cast<float>(v / sum);
    int j = 100;
    double total = 0.0;
    while (total < 1.0 / 510.0 && j > 1) {
        total += 2.0 * k[static_cast<size_t>(100 + j)];
        --j;
    }
    const int r = std::max(1, j);
    kernel.radius = static_cast<uint8_t>(r);
    double kept = 0.0;
    for (int i = 100 - r; i <= 100 + r; ++i)
        kept += k[static_cast<size_t>(i)];
    for (int i = 100 - r; i <= 100 + r; ++i)
        kernel.taps[static_cast<size_t>(i)] = static_cast<float>(k[static_cast<size_t>(i)] / kept);
    return kernel;
}

int TGlowbench_ProcModule::BlurPlane(int16_t* plane, int width, double sigma, int height)
{
    if (!plane || width <= 0 || height <= 0)
        return BadArgument;
    // A zero or negative sigma has no bell to blur with; the plane stays as it is.
    if (!(sigma > 0.0) || !std::isfinite(sigma))
        return BadArgument;
    const GaussKernel kernel = MakeKernel(sigma);
    const int r = kernel.radius;
    double k[201];
    for (int e = -r; e <= r; ++e)
        k[e + r] = kernel.taps[static_cast<size_t>(100 + e)];
    const double* const taps = k;

    m_progress.ResetProgress();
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
            std::vector<double> buf(static_cast<size_t>(width + 2 * r));
            std::vector<double> acc(static_cast<size_t>(width));
            for (int y = y0; y < y1; ++y) {
                int16_t* line = plane + static_cast<size_t>(y) * static_cast<size_t>(width);
                for (int i = -r; i < width + r; ++i)
                    buf[static_cast<size_t>(i + r)] = line[ClampInt(i, 0, width - 1)];
                std::fill(acc.begin(), acc.end(), 0.0);
                double* const a = acc.data();
                for (int e = 0; e <= 2 * r; ++e) {
                    const double ke = taps[e];
                    const double* const src = buf.data() + e;
                    for (int i = 0; i < width; ++i)
                        a[i] += ke * src[i];
                }
                for (int i = 0; i < width; ++i)
                    line[i] = toInt16(a[i]);
            }
        },
        [&](int upTo) { reportUpTo(upTo); });

    // Columns, a band at a time: a ring of the last 2r+1 source rows lets the band be written in place.
    constexpr int kBand = 256;
    const int bands = (width + kBand - 1) / kBand;
    const int ringRows = 2 * r + 1;
    ParallelChunks(
        bands, 1, pixels,
        [=](int b0, int b1) {
            for (int band = b0; band < b1; ++band) {
                const int x0 = band * kBand;
                const int bw = std::min(kBand, width - x0);
                std::vector<double> ring(static_cast<size_t>(ringRows) * kBand);
                std::vector<double> acc(static_cast<size_t>(kBand));
                auto slotOf = [&](int row) { return static_cast<size_t>(row % ringRows) * kBand; };
                auto load = [&](int row) {
                    const int16_t* src = plane + static_cast<size_t>(row) * static_cast<size_t>(width) + x0;
                    double* dst = ring.data() + slotOf(row);
                    for (int i = 0; i < bw; ++i)
                        dst[i] = src[i];
                };
                for (int row = 0; row <= std::min(r - 1, height - 1); ++row)
                    load(row);
                for (int y = 0; y < height; ++y) {
                    if (y + r <= height - 1)
                        load(y + r);
                    std::fill(acc.begin(), acc.begin() + bw, 0.0);
                    double* const a = acc.data();
                    for (int e = -r; e <= r; ++e) {
                        const double ke = taps[e + r];
                        const double* const src = ring.data() + slotOf(ClampInt(y + e, 0, height - 1));
                        for (int i = 0; i < bw; ++i)
                            a[i] += ke * src[i];
                    }
                    int16_t* out = plane + static_cast<size_t>(y) * static_cast<size_t>(width) + x0;
                    for (int i = 0; i < bw; ++i)
                        out[i] = toInt16(a[i]);
                }
            }
        },
        [&](int upTo) { reportUpTo(height + std::min<long long>(width, static_cast<long long>(upTo) * kBand)); });

    m_progress.ResetProgress();
    return Done;
}

int TGlowbench_ProcModule::SharpenedL(int l, int blurred, int threshold, int amount)
{
    const int diff = l - blurred;
    if (std::abs(2 * diff) >= 200 * threshold)
        l += amount * diff / 100;
    return ClampInt(l, 0, 20000);
}

int TGlowbench_ProcModule::UnsharpLab(QImage& bitmap, const TGlowbench_LabPlanes& planes, int threshold,
                                      int amount, const int16_t* blurred)
{
    if (!m_ready)
        return NotReady;
    if (!Ensure24(bitmap))
        return NoPicture;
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
    double mi[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            mi[i][j] = m_minv[i][j];
    RunRowPass(h, static_cast<long long>(w) * h, &m_progress, [=, &mi](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = bits + y * bpl;
            const size_t row = static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x, p += 3) {
                const size_t at = row + static_cast<size_t>(x);
                const int L = SharpenedL(pl[at], blurred[at], threshold, amount);
                const float l = static_cast<float>(L) / 200.0f;
                double fy, Y;
                if (l > kLThreshold) {
                    fy = (l + 16.0) / 116.0;
                    Y = fy * fy * fy;
                } else {
                    Y = l / kKappa;
                    fy = kSlope * Y + kOffset;
                }
                const double fx = fy + (pa[at] / 200.0) / 500.0;
                const double fz = fy - (pb[at] / 200.0) / 200.0;
                const double X = kXn * fInverse(fx);
                const double Z = kZn * fInverse(fz);
                const double rgb[3] = {mi[0][0] * X + mi[0][1] * Y + mi[0][2] * Z,
                                       mi[1][0] * X + mi[1][1] * Y + mi[1][2] * Z,
                                       mi[2][0] * X + mi[2][1] * Y + mi[2][2] * Z};
                uint8_t out[3];
                for (int c = 0; c < 3; ++c) {
                    const double v = rgb[c] < 0.0 ? 0.0 : (rgb[c] > 1.0 ? 1.0 : rgb[c]);
                    out[c] = enc[RoundEven(v * 10000.0)];
                }
                p[2] = out[0];
                p[1] = out[1];
                p[0] = out[2];
            }
        }
    });
    return Done;
}

} // namespace kx::workshop
