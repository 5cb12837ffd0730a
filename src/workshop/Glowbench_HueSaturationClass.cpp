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
    for (int k = 0; k < 6; ++k) {
        const auto uk = static_cast<size_t>(k);
        const auto e = static_cast<size_t>(k + 1);
        const int hueShift = RoundEven((hue[0] + hue[e]) * 255 / 360.0);
        const int a = ClampInt(RoundEven((lightness[0] + lightness[e]) * 127 / 100.0), -255, 255);
        const int c = ClampInt(RoundEven((saturation[0] + saturation[e]) * 255 / 100.0), -255, 255);
        for (int i = 0; i < 256; ++i) {
            const auto ui = static_cast<size_t>(i);
            int n = i + hueShift;
            if (n < 0)
                n += 255;
            else if (n > 255)
                n -= 255;
            m_hue[uk][ui] = n;

            int l;
            if (a < 0)
                l = RoundEven(i * (a + 255) / 255.0);
            else
                l = RoundEven(i + (255 - i) * a / 255.0);
            m_light[uk][ui] = ClampInt(l, -255, 255);

            m_sat[uk][ui] = ClampInt(RoundEven(i * (c + 255) / 255.0), 0, 255);
        }
    }
}

int TGlowbench_HueSaturationClass::RangeOfHue(int h)
{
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

void TGlowbench_HueSaturationClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    BuildTransfers();
    if (!Ensure24(bitmap))
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const auto* hueT = m_hue.data();
    const auto* satT = m_sat.data();
    const auto* lightT = m_light.data();
    const HlsTables* const hls = &HlsTables::instance();
    std::array<uint8_t, 256> ranges{};
    for (int i = 0; i < 256; ++i)
        ranges[static_cast<size_t>(i)] = static_cast<uint8_t>(RangeOfHue(i));
    const uint8_t* const rangeOf = ranges.data();
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const std::array<int32_t, 256>* hueT, const std::array<int32_t, 256>* satT, const std::array<int32_t, 256>* lightT, const HlsTables* hls, const uint8_t* rangeOf) {
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = bits + y * bpl;
                for (int x = 0; x < w; ++x, p += 3) {
                    const int b = p[0], g = p[1], r = p[2];
                    const int mx = std::max(r, std::max(g, b));
                    const int mn = std::min(r, std::min(g, b));
                    const int l = (mx + mn + 1) / 2;
                    int hh = 0;
                    int s = 0;
                    if (mx != mn) {
                        hh = hls->roundedHue(r, g, b, mx, mn);
                        s = hls->saturation(mx, mn);
                    }
                    const auto range = static_cast<size_t>(rangeOf[hh]);
                    const int h2 = hueT[range][static_cast<size_t>(hh)];
                    const int s2 = satT[range][static_cast<size_t>(s)];
                    const int l2 = lightT[range][static_cast<size_t>(l)];
                    if (l2 == 0) {
                        p[0] = p[1] = p[2] = 0;
                        continue;
                    }
                    const RgbTriple t = (l2 < 0 || l2 > 255) ? HlsToRgb(h2, s2, l2) : hls->toRgb(h2, s2, l2);
                    p[0] = ClampByteInt(t.blue);
                    p[1] = ClampByteInt(t.green);
                    p[2] = ClampByteInt(t.red);
                }
            }
        }(y0, y1, bits, bpl, w, hueT, satT, lightT, hls, rangeOf);
    });
}

} // namespace kx::workshop
