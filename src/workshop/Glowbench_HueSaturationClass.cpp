/*
 * Shifts the hue and scales the saturation and lightness of each pixel, adding the whole-picture
 * settings to those of the one of six hue ranges the pixel's hue falls in. BuildTransfers turns
 * the settings into per-range tables over hue, saturation and lightness on a 0..255 scale, and
 * Apply always rebuilds them before use. Apply folds the tables into byte-sized pass tables and
 * maps pixels through HlsTables value rows. When any transfer value leaves 0..255 it takes the
 * slower formula path instead. Pixels are three bytes, blue first, handled in row bands by
 * RunRowPass.
 */
#include "workshop/Glowbench_HueSaturationClass.h"

#include "workshop/GlowbenchColor.h"
#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <algorithm>

namespace kx::workshop {

void TGlowbench_HueSaturationClass::Reset()
{
    hue.fill(0);
    saturation.fill(0);
    lightness.fill(0);
    BuildTransfers();
}

void TGlowbench_HueSaturationClass::BuildTransfers()
{
    // Range k combines entry 0 with entry k + 1, adding the two settings before scaling. Example:
    // hue[0] = 0 and hue[1] = 90 give a shift of 90 * 255 / 360 = 63.75, rounded to 64 for range
    // 0.
    for (int k = 0; k < 6; ++k) {
        const auto uk = static_cast<size_t>(k);
        const auto e = static_cast<size_t>(k + 1);
        const int hueShift = RoundEven((hue[0] + hue[e]) * 255 / 360.0);
        const int a = ClampInt(RoundEven((lightness[0] + lightness[e]) * 127 / 100.0), -255, 255);
        const int c = ClampInt(RoundEven((saturation[0] + saturation[e]) * 255 / 100.0), -255, 255);
        for (int i = 0; i < 256; ++i) {
            const auto ui = static_cast<size_t>(i);
            int n = i + hueShift;
            // The shifted hue wraps once by 255, so it stays in 0..255 only while the shift lies
            // within -255..255. Larger settings are caught by the range check in Apply.
            if (n < 0)
                n += 255;
            else if (n > 255)
                n -= 255;
            m_hue[uk][ui] = n;

            int l;
            // Negative lightness scales the value toward 0, and positive lightness moves it toward
            // 255 by the fraction a / 255. Example: a total of 50 gives a = 64 (from 63.5), and i
            // = 100 becomes 100 + 155 * 64 / 255, about 139.
            if (a < 0)
                l = RoundEven(i * (a + 255) / 255.0);
            else
                l = RoundEven(i + (255 - i) * a / 255.0);
            m_light[uk][ui] = ClampInt(l, -255, 255);

            // Saturation is scaled by (c + 255) / 255, so c = -255 removes it and c = 255 doubles
            // it up to the cap of 255.
            m_sat[uk][ui] = ClampInt(RoundEven(i * (c + 255) / 255.0), 0, 255);
        }
    }
}

int TGlowbench_HueSaturationClass::RangeOfHue(int h)
{
    // Hues above 233 wrap back to range 0, so range 0 covers both ends of the hue circle.
    if (h <= 20)
        return 0;
    if (h <= 63)
        return 1;
    if (h <= 105)
        return 2;
    if (h <= 148)
        return 3;
    if (h <= 191)
        return 4;
    if (h <= 233)
        return 5;
    return 0;
}

namespace {

// The transfers of one application folded for the pass: per hue of a pixel its range and the ramp
// steps of the hue it becomes, per range the new saturation and lightness as bytes.
struct PassTables {
    struct HueLane {
        uint8_t range;
        HlsTables::HueSteps steps;
    };
    // These are indexed by the pixel's rounded hue, and the range selects the saturation and
    // lightness rows.
    std::array<HueLane, 256> lanes;
    std::array<std::array<uint8_t, 256>, 6> saturation;
    std::array<std::array<uint8_t, 256>, 6> lightness;
};

// Every pixel by the formula; for transfers that leave 0..255, which the tables cannot index.
void applyByFormula(QImage& bitmap, const TGlowbench_HueSaturationClass& hs, TGlowbench_Progress* progress)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const HlsTables& hls = HlsTables::instance();
    RunRowPass(h, static_cast<long long>(w) * h, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = bits + y * bpl;
            for (int x = 0; x < w; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                const int mx = std::max(r, std::max(g, b));
                const int mn = std::min(r, std::min(g, b));
                // Grey pixels have no hue, so they take hue 0 and therefore range 0.
                const int hh = mx != mn ? hls.roundedHue(r, g, b, mx, mn) : 0;
                const auto range = static_cast<size_t>(TGlowbench_HueSaturationClass::RangeOfHue(hh));
                const int l2 = hs.lightnessTransfer(static_cast<int>(range))[static_cast<size_t>((mx + mn + 1) / 2)];
                // A new lightness of 0 gives black without calling HlsToRgb.
                if (l2 == 0) {
                    p[0] = p[1] = p[2] = 0;
                    continue;
                }
                // The transfer values are passed to HlsToRgb unclamped, and only its result is
                // clamped to bytes.
                const RgbTriple t = HlsToRgb(hs.hueTransfer(static_cast<int>(range))[static_cast<size_t>(hh)],
                                             hs.saturationTransfer(static_cast<int>(range))[static_cast<size_t>(hls.saturation(mx, mn))], l2);
                p[0] = ClampByteInt(t.blue);
                p[1] = ClampByteInt(t.green);
                p[2] = ClampByteInt(t.red);
            }
        }
    });
}

} // namespace

void TGlowbench_HueSaturationClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    BuildTransfers();
    if (!Ensure24(bitmap))
        return;
    const HlsTables* const hls = &HlsTables::instance();
    PassTables tables;
    // inBytes stays true only if every hue, saturation and lightness transfer fits in a byte. A
    // single value outside sends the whole picture to applyByFormula, because the byte tables and
    // value rows cannot index it.
    bool inBytes = true;
    for (int hh = 0; hh < 256; ++hh) {
        const auto range = static_cast<size_t>(RangeOfHue(hh));
        const int h2 = m_hue[range][static_cast<size_t>(hh)];
        inBytes = inBytes && h2 >= 0 && h2 <= 255;
        // The clamp only keeps the table build in range. Whenever it changes a value, inBytes is
        // already false and these tables are not used.
        tables.lanes[static_cast<size_t>(hh)] = {static_cast<uint8_t>(range), hls->steps(ClampInt(h2, 0, 255))};
    }
    for (size_t k = 0; k < 6; ++k)
        for (size_t i = 0; i < 256; ++i) {
            const int s2 = m_sat[k][i];
            const int l2 = m_light[k][i];
            inBytes = inBytes && s2 >= 0 && s2 <= 255 && l2 >= 0 && l2 <= 255;
            tables.saturation[k][i] = ClampByteInt(s2);
            tables.lightness[k][i] = ClampByteInt(l2);
        }
    if (!inBytes) {
        applyByFormula(bitmap, *this, progress);
        return;
    }

    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    // The lambda copies a pointer to tables on this stack, so the pass must finish within Apply.
    const PassTables* const t = &tables;
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const PassTables* t, const HlsTables* hls) {
            // A grey pixel has saturation 0 and the value rows hold (l, l, l) at saturation 0 and black
            // at lightness 0, as the formula asks, so neither needs a branch. The value table is larger
            // than the cache, so a block of pixels first finds its rows (fetching them early) and only
            // then reads them: the misses overlap instead of each waiting for the one before.
            constexpr int kBlock = 128;
            const uint8_t* rows[kBlock];
            HlsTables::HueSteps steps[kBlock];
            for (int y = y0; y < y1; ++y) {
                uint8_t* const line = bits + y * bpl;
                for (int x0 = 0; x0 < w; x0 += kBlock) {
                    const int n = std::min(kBlock, w - x0);
                    const uint8_t* p = line + 3 * x0;
                    // The first pass over a block reads the pixels and records, for each one, its
                    // value row and the new hue's channel steps. Nothing is written yet.
                    for (int i = 0; i < n; ++i, p += 3) {
                        const int b = p[0], g = p[1], r = p[2];
                        const int mx = std::max(r, std::max(g, b));
                        const int mn = std::min(r, std::min(g, b));
                        const PassTables::HueLane lane = t->lanes[static_cast<size_t>(mx != mn ? hls->roundedHue(r, g, b, mx, mn) : 0)];
                        const uint8_t* v = hls->valueRow(t->saturation[lane.range][static_cast<size_t>(hls->saturation(mx, mn))],
                                                         t->lightness[lane.range][static_cast<size_t>((mx + mn + 1) / 2)]);
                        __builtin_prefetch(v);
                        rows[i] = v;
                        steps[i] = lane.steps;
                    }
                    uint8_t* q = line + 3 * x0;
                    // The second pass writes each channel as the value row's entry at that
                    // channel's step.
                    for (int i = 0; i < n; ++i, q += 3) {
                        q[0] = rows[i][steps[i].blue];
                        q[1] = rows[i][steps[i].green];
                        q[2] = rows[i][steps[i].red];
                    }
                }
            }
        }(y0, y1, bits, bpl, w, t, hls);
    });
}

} // namespace kx::workshop
