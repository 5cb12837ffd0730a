/*
 * Builds the module's colour tables at construction and implements pixel operations on 24-bit
 * bitmaps. buildTables fills a cube-root table and sRGB encode and decode tables, then derives an
 * RGB-to-XYZ matrix from the sRGB primaries scaled to the D65 white, along with its inverse;
 * m_ready records whether both inversions succeeded. Brightness and contrast, white balance by
 * point and channel inversion each build 256-entry byte tables and map the bitmap through
 * ApplyTables or ApplyTableToByte with m_progress. ToGrey computes a weighted sum per pixel in row
 * bands. Each of these calls Ensure24 and returns NoPicture when it fails.
 */
#include "workshop/Glowbench_ProcModule.h"

#include "workshop/GlowbenchLut.h"
#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <cmath>

namespace kx::workshop {

namespace {

// sRGB primaries and the D65 white point.
constexpr double kXn = 0.9504492;
// These are the white point's X and Z, with Y taken as 1.
constexpr double kZn = 1.0889167;

} // namespace

TGlowbench_ProcModule::TGlowbench_ProcModule()
{
    buildTables();
}

bool TGlowbench_ProcModule::Invert3x3(const float in[3][3], float out[3][3])
{
    const double a = in[0][0], b = in[0][1], c = in[0][2];
    const double d = in[1][0], e = in[1][1], f = in[1][2];
    const double g = in[2][0], h = in[2][1], i = in[2][2];
    const double c00 = e * i - f * h;
    const double c01 = f * g - d * i;
    const double c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    // Zero, negative and NaN determinants are all rejected before any output is written.
    if (!(det > 0.0))
        return false;
    // The output is the adjugate divided by the determinant, so each column of out holds the
    // cofactors of one row of in.
    out[0][0] = static_cast<float>(c00 / det);
    out[0][1] = static_cast<float>((c * h - b * i) / det);
    out[0][2] = static_cast<float>((b * f - c * e) / det);
    out[1][0] = static_cast<float>(c01 / det);
    out[1][1] = static_cast<float>((a * i - c * g) / det);
    out[1][2] = static_cast<float>((c * d - a * f) / det);
    out[2][0] = static_cast<float>(c02 / det);
    out[2][1] = static_cast<float>((b * g - a * h) / det);
    out[2][2] = static_cast<float>((a * e - b * d) / det);
    return true;
}

void TGlowbench_ProcModule::buildTables()
{
    // Entry i holds the cube root of i / 10000, covering inputs 0..1 in 10001 steps.
    for (int i = 0; i <= 10000; ++i)
        m_cubeRoot[static_cast<size_t>(i)] = static_cast<float>(std::pow(i / 10000.0, 1.0 / 3.0));
    for (int i = 0; i <= 10000; ++i) {
        int v;
        // 3294.6 is 255 * 12.92 and 269.025 is 255 * 1.055. For example, i 30 gives round(9.88) =
        // 10 on the linear segment.
        if (i <= 30)
            v = RoundEven(i * 3294.6 / 10000.0);
        else
            v = ClampRound(269.025 * std::pow(i / 10000.0, 1.0 / 2.4) - 14.025, 0, 255);
        m_encode[static_cast<size_t>(i)] = static_cast<uint8_t>(v);
    }
    for (int v = 0; v < 256; ++v) {
        // These are the inverse segments: v 10 decodes to 10 / 3294.6, about 0.003035.
        if (v <= 10)
            m_decode[static_cast<size_t>(v)] = static_cast<float>(v / 3294.6);
        else
            m_decode[static_cast<size_t>(v)] = static_cast<float>(std::pow((v / 255.0 + 0.055) / 1.055, 2.4));
    }

    // The chromaticities of red, green and blue are placed as the columns of p, with z = 1 - x - y
    // in row 2.
    const double xs[3] = {0.64, 0.30, 0.15};
    const double ys[3] = {0.33, 0.60, 0.06};
    float p[3][3];
    for (int j = 0; j < 3; ++j) {
        p[0][j] = static_cast<float>(xs[j]);
        p[1][j] = static_cast<float>(ys[j]);
        p[2][j] = static_cast<float>(1.0 - xs[j] - ys[j]);
    }
    float pinv[3][3];
    // Cleared first so that a failed first inversion leaves the module not ready.
    m_ready = false;
    if (!Invert3x3(p, pinv))
        return;
    const double white[3] = {kXn, 1.0, kZn};
    float s[3];
    // s solves p * s = white, so that scaling each primary's column maps RGB (1, 1, 1) onto the
    // white point.
    for (int i = 0; i < 3; ++i)
        s[i] = static_cast<float>(pinv[i][0] * white[0] + pinv[i][1] * white[1] + pinv[i][2] * white[2]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m_m[i][j] = p[i][j] * s[j];
    m_ready = Invert3x3(m_m, m_minv);
}

// ---------------------------------------------------------------- brightness and contrast

int TGlowbench_ProcModule::BrightnessContrastValue(int v, int brightness, int contrast)
{
    // Brightness is applied first. A sum below 1 returns 0 before contrast is considered, and a
    // sum above 255 is capped.
    int f = v + brightness;
    if (f < 1)
        return 0;
    if (f > 255)
        f = 255;
    if (contrast == 0)
        return f;
    // h is the distance to the nearer end on a 0..0.5 scale.
    float h = f < 128 ? static_cast<float>(f) / 255.0f : 1.0f - static_cast<float>(f) / 255.0f;
    if (h < 0.0f)
        h = 0.0f;
    double p;
    // Contrast becomes an exponent. Values 1..99 give p = 1 / (1 - c / 100), 100 and above give
    // 127, and negative values give 1 + c / 100, reaching 0 at -100. For example, f 64 with
    // contrast 50 gives p 2, base 0.502, t 0.126 and a result of 32.
    if (contrast >= 100)
        p = 127.0;
    else if (contrast > 0)
        p = 1.0 / (1.0 - contrast / 100.0);
    else
        p = 1.0 + contrast / 100.0;
    const double base = 2.0 * static_cast<double>(h);
    // At p 0 every f, including h 0, yields t 0.5, so contrast -100 gives mid grey.
    const double t = 0.5 * ((base == 0.0 && p == 0.0) ? 1.0 : std::pow(base, p));
    // Values of 128 and above are computed from their distance to 255, mirroring the dark half.
    return f < 128 ? ClampRound(255.0 * t, 0, 255) : ClampRound(255.0 * (1.0 - t), 0, 255);
}

int TGlowbench_ProcModule::BrightnessContrastAll(QImage& bitmap, int brightness, int contrast)
{
    if (!Ensure24(bitmap))
        return NoPicture;
    ByteTable t;
    for (int v = 0; v < 256; ++v)
        t[static_cast<size_t>(v)] = static_cast<uint8_t>(BrightnessContrastValue(v, brightness, contrast));
    ApplyTables(bitmap, t, t, t, &m_progress);
    return Done;
}

int TGlowbench_ProcModule::BrightnessContrastChannel(QImage& bitmap, int channel, int contrast, int brightness)
{
    if (channel < 0 || channel > 2)
        return Done;
    if (!Ensure24(bitmap))
        return NoPicture;
    ByteTable t;
    for (int v = 0; v < 256; ++v)
        t[static_cast<size_t>(v)] = static_cast<uint8_t>(BrightnessContrastValue(v, brightness, contrast));
    // The arguments are passed in BrightnessContrastValue's own order, which differs from this
    // method's parameter order.
    ApplyTableToByte(bitmap, ChannelByte(channel), t, &m_progress);
    return Done;
}

// ---------------------------------------------------------------- simple corrections

int TGlowbench_ProcModule::WhiteBalanceByPoint(QImage& bitmap, int red, int green, int blue)
{
    if (!Ensure24(bitmap))
        return NoPicture;
    // The picked colour's grey becomes the target, and each channel is shifted by its distance to
    // it. For example, 200, 150, 100 gives grey round(159.5) = 160 and offsets -40, 10, 60.
    const int grey = RoundEven(0.3 * red + 0.59 * green + 0.11 * blue);
    const int offsets[3] = {grey - red, grey - green, grey - blue};
    ByteTable t[3];
    for (int c = 0; c < 3; ++c)
        for (int v = 0; v < 256; ++v)
            t[c][static_cast<size_t>(v)] = offsets[c] != 0 ? ClampByteInt(v + offsets[c]) : static_cast<uint8_t>(v);
    ApplyTables(bitmap, t[0], t[1], t[2], &m_progress);
    return Done;
}

namespace {

struct LumaTables {
    // The per-byte products are precomputed, so each pixel needs only three lookups and two
    // additions.
    double b[256], g[256], r[256];
};

// round(0.072169 B + 0.71516 G + 0.212671 R), summed in that order.
LumaTables greyTables()
{
    LumaTables t;
    for (int v = 0; v < 256; ++v) {
        t.b[v] = 0.072169 * v;
        t.g[v] = 0.71516 * v;
        t.r[v] = 0.212671 * v;
    }
    return t;
}

inline int greyOf(const LumaTables& t, const uint8_t* p)
{
    // Bytes are stored blue, green, red, so p[0] is blue and p[2] is red.
    return ClampRound(t.b[p[0]] + t.g[p[1]] + t.r[p[2]], 0, 255);
}

} // namespace

int TGlowbench_ProcModule::ToGrey(QImage& bitmap)
{
    if (!Ensure24(bitmap))
        return NoPicture;
    const LumaTables lt = greyTables();
    const LumaTables* t = &lt;
    const int w = bitmap.width();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    // Progress is measured against the total pixel count, and each call handles rows y0 up to y1.
    RunRowPass(bitmap.height(), static_cast<long long>(w) * bitmap.height(), &m_progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const LumaTables* t) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = bits + y * bpl;
                for (int x = 0; x < w; ++x, p += 3)
                    p[0] = p[1] = p[2] = static_cast<uint8_t>(greyOf(*t, p));
            }
        }(y0, y1, bits, bpl, w, t);
    });
    return Done;
}

int TGlowbench_ProcModule::InvertChannel(QImage& bitmap, int channel)
{
    // Unlike BrightnessContrastChannel, an out-of-range channel here returns BadArgument.
    if (channel < 0 || channel > 2)
        return BadArgument;
    if (!Ensure24(bitmap))
        return NoPicture;
    ByteTable t;
    for (int v = 0; v < 256; ++v)
        t[static_cast<size_t>(v)] = static_cast<uint8_t>(255 - v);
    ApplyTableToByte(bitmap, ChannelByte(channel), t, &m_progress);
    return Done;
}

} // namespace kx::workshop
