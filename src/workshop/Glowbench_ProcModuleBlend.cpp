// Layer blends in 8-bit fixed point: a base picture and a layer of the same size.
#include "workshop/Glowbench_ProcModule.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <algorithm>

namespace kx::workshop {

namespace {

// Shared frame of every blend: checks, the layer in 24 bits, and a row pass over both.
template <typename RowFn>
int blendPass(QImage& base, const QImage& layer, TGlowbench_Progress& progress, RowFn fn)
{
    // The base goes through Ensure24 before the layer is looked at. Either failure returns
    // NoPicture, and only then are the sizes compared, so a null layer never reports SizeMismatch.
    if (!Ensure24(base) || layer.isNull())
        return TGlowbench_ProcModule::NoPicture;
    if (layer.size() != base.size())
        return TGlowbench_ProcModule::SizeMismatch;
    QImage converted;
    const QImage* src = &layer;
    // The layer is read as BGR888 so its rows have the same 3-byte pixel layout the row functions
    // step through. A converted copy lives in converted for the whole pass, and the caller's layer
    // is not changed.
    if (layer.format() != QImage::Format_BGR888) {
        converted = layer.convertToFormat(QImage::Format_BGR888);
        src = &converted;
    }
    const int w = base.width();
    const int h = base.height();
    const uchar* const lbits = src->constBits();
    const qsizetype lbpl = src->bytesPerLine();
    uchar* const bits = base.bits();   // may detach base from a shared copy; the layer stays as read
    const qsizetype bpl = base.bytesPerLine();
    // The pixel count is widened to long long so large pictures do not overflow int. Each worker
    // gets a row range [y0, y1) and calls fn once per row with both row starts and the width.
    RunRowPass(h, static_cast<long long>(w) * h, &progress, [=, &fn](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            fn(bits + y * bpl, lbits + y * lbpl, w);
    });
    return TGlowbench_ProcModule::Done;
}

// One channel towards a per-pixel target at opacity p %.
template <typename TargetFn>
int channelBlend(QImage& base, const QImage& layer, int channel, int opacity, TGlowbench_Progress& progress,
                 TargetFn target)
{
    // The channel is checked before blendPass, so an index outside 0..2 returns BadArgument even
    // for a null picture.
    if (channel < 0 || channel > 2)
        return TGlowbench_ProcModule::BadArgument;
    const int off = ChannelByte(channel);
    const int p = ClampInt(opacity, 0, 100);
    // At 100 % the target byte is stored as it is and no weight is needed. Below that,
    // BlendWeight(p) is computed once and each byte goes through BlendToward.
    const int k = p < 100 ? BlendWeight(p) : 0;
    return blendPass(base, layer, progress, [=](uint8_t* b, const uint8_t* l, int w) {
        // locals: the byte stores below could otherwise alias the closure's copies
        const bool full = p == 100;
        const int weight = k;
        const TargetFn fnTarget = target;
        // Both pointers move to the chosen channel's byte and then step one pixel (3 bytes) at a
        // time, so the other two channels are left untouched.
        b += off;
        l += off;
        for (int x = 0; x < w; ++x, b += 3, l += 3) {
            const int v = *b;
            const int t = fnTarget(v, *l, full);
            *b = static_cast<uint8_t>(full ? t : BlendToward(v, t, weight));
        }
    });
}

// Works like channelBlend, but walks all 3 * w bytes of a row, so every channel is blended; the
// target gets no full flag.
template <typename TargetFn>
int allBlend(QImage& base, const QImage& layer, int opacity, TGlowbench_Progress& progress, TargetFn target)
{
    const int p = ClampInt(opacity, 0, 100);
    const int k = p < 100 ? BlendWeight(p) : 0;
    return blendPass(base, layer, progress, [=](uint8_t* b, const uint8_t* l, int w) {
        // locals: the byte stores below could otherwise alias the closure's copies
        const bool full = p == 100;
        const int weight = k;
        const TargetFn fnTarget = target;
        const int n = 3 * w;
        for (int i = 0; i < n; ++i) {
            const int v = b[i];
            const int t = fnTarget(v, l[i]);
            b[i] = static_cast<uint8_t>(full ? t : BlendToward(v, t, weight));
        }
    });
}

} // namespace

int TGlowbench_ProcModule::BurnChannel(QImage& base, const QImage& layer, int channel, int opacity)
{
    return channelBlend(base, layer, channel, opacity, m_progress, [](int v, int l, bool full) {
        // At full opacity the divisor is l, and l == 0 gives 0; below full it is l + 1. Example v
        // = 200, l = 128: full gives 255 - 14080 / 128 = 145, partial gives 255 - 14080 / 129 =
        // 255 - 109 = 146.
        if (full)
            return l == 0 ? 0 : ClampInt(255 - ((255 - v) * 256) / l, 0, 255);
        return std::max(0, 255 - ((255 - v) * 256) / (l + 1));
    });
}

int TGlowbench_ProcModule::DarkenChannel(QImage& base, const QImage& layer, int channel, int opacity)
{
    return channelBlend(base, layer, channel, opacity, m_progress,
                        [](int v, int l, bool) { return std::min(v, l); });
}

int TGlowbench_ProcModule::MultiplyChannel(QImage& base, const QImage& layer, int channel, int opacity)
{
    return channelBlend(base, layer, channel, opacity, m_progress,
                        [](int v, int l, bool) { return Mul255(v, l); });
}

int TGlowbench_ProcModule::MultiplyAll(QImage& base, const QImage& layer, int opacity)
{
    return allBlend(base, layer, opacity, m_progress, [](int v, int l) { return Mul255(v, l); });
}

int TGlowbench_ProcModule::SoftLightMixAll(QImage& base, const QImage& layer, int opacity)
{
    return allBlend(base, layer, opacity, m_progress, [](int v, int l) {
        const int m = Mul255(v, l);
        const int s = 255 - Mul255(255 - v, 255 - l);
        return ClampInt(m + Mul255(v, s - m), 0, 255);
    });
}

int TGlowbench_ProcModule::SoftLightAll(QImage& base, const QImage& layer)
{
    return allBlend(base, layer, 100, m_progress, [](int v, int l) {
        const int c = Mul255(2 * (255 - v), l);
        return ClampInt(Mul255(v, v + c), 0, 255);
    });
}

int TGlowbench_ProcModule::OverlayAll(QImage& base, const QImage& layer, int factor)
{
    // A factor of 0 is used as 1.
    if (factor == 0)
        factor = 1;
    // The contrast-adjusted base value per v; factors above 100 % are kept inside 0..255 so the
    // result never leaves the byte.
    int contrast[256];
    // Example factor 200: v = 200 gives 2 * 73 + 127 = 273, clamped to 255; v = 0 gives -127,
    // clamped to 0. A negative factor turns the ramp around.
    for (int v = 0; v < 256; ++v)
        contrast[v] = ClampInt(RoundEven(factor / 100.0 * (v - 127) + 127), 0, 255);
    const int* const table = contrast;
    return allBlend(base, layer, 100, m_progress, [table](int v, int l) {
        const int c = table[v];
        // Contrast values at or above 127 take the branch that inverts both terms. The rest use 2
        // * c * l / 255 with integer truncation; example c = 100, l = 200 gives 40000 / 255 = 156.
        if (c >= 127)
            return 255 - std::min(255, 2 * (255 - l) * (255 - c) / 255);
        return 2 * c * l / 255;
    });
}

} // namespace kx::workshop
