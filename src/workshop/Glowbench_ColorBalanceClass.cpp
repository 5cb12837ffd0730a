/*
 * Maps each 8-bit channel of a 24-bit picture through its own lookup table, built from three
 * per-range amounts (shadows, midtones, highlights), each weighted by a curve over pixel value,
 * and can then restore each pixel's original HLS lightness. Reset fills the six weight curves and
 * the tables. The setters only store clamped amounts, and the tables catch up at the next
 * BuildLookup, which Apply always calls first. Red is mapped by cyanRed, green by magentaGreen and
 * blue by yellowBlue. Pixels are three bytes, blue first, and row bands are handed to RunRowPass.
 */
#include "workshop/Glowbench_ColorBalanceClass.h"

#include "workshop/GlowbenchColor.h"
#include "workshop/GlowbenchLut.h"
#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <algorithm>

namespace kx::workshop {

TGlowbench_ColorBalanceClass::TGlowbench_ColorBalanceClass()
{
    Reset();
}

void TGlowbench_ColorBalanceClass::buildTransfers()
{
    // The bell peaks at 0.667 for i = 127 and falls to 0 at i = 0; at 255 it is about -0.01, since
    // q there is 128/127. The ramp rises from 0.075 at i = 0 to about 1.016 at 255. The
    // shadows-subtract curve is the ramp mirrored, so it weighs dark values most.
    for (int i = 0; i < 256; ++i) {
        const double q = (i - 127) / 127.0;
        const auto bell = static_cast<float>(0.667 * (1.0 - q * q));
        const auto ramp = static_cast<float>(1.075 - 1.0 / (i / 16.0 + 1.0));
        const auto u = static_cast<size_t>(i);
        m_transfer[ShadowsAdd][u] = bell;
        m_transfer[MidtonesAdd][u] = bell;
        m_transfer[MidtonesSub][u] = bell;
        m_transfer[HighlightsSub][u] = bell;
        m_transfer[HighlightsAdd][u] = ramp;
        m_transfer[ShadowsSub][static_cast<size_t>(255 - i)] = ramp;
    }
}

void TGlowbench_ColorBalanceClass::Reset()
{
    cyanRed.fill(0);
    magentaGreen.fill(0);
    yellowBlue.fill(0);
    preserveLuminosity = true;
    buildTransfers();
    BuildLookup();
}

void TGlowbench_ColorBalanceClass::SetCyanRed(int range, int amount)
{
    // A range outside 0..2 is ignored without notice, and the new amount takes effect only when
    // the tables are rebuilt.
    if (range >= 0 && range < 3)
        cyanRed[static_cast<size_t>(range)] = static_cast<int8_t>(ClampInt(amount, -100, 100));
}

void TGlowbench_ColorBalanceClass::SetMagentaGreen(int range, int amount)
{
    if (range >= 0 && range < 3)
        magentaGreen[static_cast<size_t>(range)] = static_cast<int8_t>(ClampInt(amount, -100, 100));
}

void TGlowbench_ColorBalanceClass::SetYellowBlue(int range, int amount)
{
    if (range >= 0 && range < 3)
        yellowBlue[static_cast<size_t>(range)] = static_cast<int8_t>(ClampInt(amount, -100, 100));
}

void TGlowbench_ColorBalanceClass::buildTable(const std::array<int8_t, 3>& a, std::array<uint8_t, 256>& table) const
{
    // Positive amounts use the add curves and zero or negative amounts the subtract curves; at 0
    // the weight does not matter. The ranges are chained, so midtones and highlights look up their
    // weight at the value already moved by the earlier range. Example a = {0, 50, 0}, i = 127:
    // shadows leaves 127, midtones adds 50 * 0.667 = 33.35 giving 160, and highlights adds 0.
    const auto& ts = m_transfer[a[0] >= 1 ? ShadowsAdd : ShadowsSub];
    const auto& tm = m_transfer[a[1] >= 1 ? MidtonesAdd : MidtonesSub];
    const auto& th = m_transfer[a[2] >= 1 ? HighlightsAdd : HighlightsSub];
    for (int i = 0; i < 256; ++i) {
        int r = ClampRound(i + a[0] * static_cast<double>(ts[static_cast<size_t>(i)]), 0, 255);
        r = ClampRound(r + a[1] * static_cast<double>(tm[static_cast<size_t>(r)]), 0, 255);
        r = ClampRound(r + a[2] * static_cast<double>(th[static_cast<size_t>(r)]), 0, 255);
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(r);
    }
}

void TGlowbench_ColorBalanceClass::BuildLookup()
{
    buildTable(cyanRed, m_tables[0]);
    buildTable(magentaGreen, m_tables[1]);
    buildTable(yellowBlue, m_tables[2]);
}

void TGlowbench_ColorBalanceClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    // Rebuilding here means amounts changed through the setters or the public arrays are always
    // used. When Ensure24 reports false the picture is left as it is.
    BuildLookup();
    if (!Ensure24(bitmap))
        return;
    if (!preserveLuminosity) {
        ApplyTables(bitmap, m_tables[0], m_tables[1], m_tables[2], progress);
        return;
    }
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const uint8_t* const tr = m_tables[0].data();
    const uint8_t* const tg = m_tables[1].data();
    const uint8_t* const tb = m_tables[2].data();
    const HlsTables* const hls = &HlsTables::instance();
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const uint8_t* tr, const uint8_t* tg, const uint8_t* tb, const HlsTables* hls) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = bits + y * bpl;
                for (int x = 0; x < w; ++x, p += 3) {
                    const int b = p[0], g = p[1], r = p[2];
                    int nr = tr[r], ng = tg[g], nb = tb[b];
                    const int mx = std::max(nr, std::max(ng, nb));
                    const int mn = std::min(nr, std::min(ng, nb));
                    // m and o are the HLS lightness, (max + min + 1) / 2, of the new pixel and of
                    // the original pixel.
                    const int m = (mx + mn + 1) / 2;
                    const int o = (std::max(r, std::max(g, b)) + std::min(r, std::min(g, b)) + 1) / 2;
                    // m is 0 only when all three new values are 0, and this branch keeps the
                    // divisions below from dividing by zero.
                    if (m == 0) {
                        nr = ng = nb = 0;
                    } else if (m == o) {
                        // the new values stand
                    } else if (o < 128 && m < 128) {
                        // When both lightnesses are below 128, scaling all three values by o / m
                        // moves the lightness to o and keeps hue and HLS saturation. Example: new
                        // (100, 60, 40) has m = 70, and with o = 35 it becomes (50, 30, 20).
                        nr = RoundEven(static_cast<double>(o * nr) / m);
                        ng = RoundEven(static_cast<double>(o * ng) / m);
                        nb = RoundEven(static_cast<double>(o * nb) / m);
                    } else {
                        // Otherwise the pixel keeps its new hue and saturation and is rebuilt at
                        // lightness o. A grey result uses hue and saturation 0.
                        int hue = 0;
                        int sat = 0;
                        if (mx != mn) {
                            hue = hls->roundedHue(nr, ng, nb, mx, mn);
                            sat = hls->saturationViaFloat(mx, mn);
                        }
                        const RgbTriple t = hls->toRgb(hue, sat, o);
                        nr = t.red;
                        ng = t.green;
                        nb = t.blue;
                    }
                    p[0] = ClampByteInt(nb);
                    p[1] = ClampByteInt(ng);
                    p[2] = ClampByteInt(nr);
                }
            }
        }(y0, y1, bits, bpl, w, tr, tg, tb, hls);
    });
}

} // namespace kx::workshop
