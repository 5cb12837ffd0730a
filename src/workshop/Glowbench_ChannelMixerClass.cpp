#include "workshop/Glowbench_ChannelMixerClass.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

namespace kx::workshop {

void TGlowbench_ChannelMixerClass::Reset()
{
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            weight[static_cast<size_t>(o)][static_cast<size_t>(i)] = static_cast<int16_t>(o == i ? 100 : 0);
}

int TGlowbench_ChannelMixerClass::MixValue(int r, int g, int b, int wr, int wg, int wb)
{
    const double v = r * wr / 100.0 + g * wg / 100.0 + b * wb / 100.0;
    return ClampRound(v, 0, 255);
}

namespace {

// The exact integer sum decides every value except a tie at .5, where the floating-point sum of
// the three quotients (which may land either side) has the last word.
inline uint8_t mixOut(int r, int g, int b, const int* tr, const int* tg, const int* tb, int wr, int wg, int wb)
{
    const int s = tr[r] + tg[g] + tb[b];
    if (s < 50)
        return 0;
    if (s > 25550)
        return 255;
    if (s % 100 != 50) {
        const int q = (s + 50) / 100;
        return static_cast<uint8_t>(q > 255 ? 255 : q);
    }
    return static_cast<uint8_t>(TGlowbench_ChannelMixerClass::MixValue(r, g, b, wr, wg, wb));
}

} // namespace

void TGlowbench_ChannelMixerClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    if (!Ensure24(bitmap))
        return;
    // products[output][input][value] = value * weight
    struct Products {
        int t[3][3][256];
    };
    Products prod;
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            for (int v = 0; v < 256; ++v)
                prod.t[o][i][v] = v * weight[static_cast<size_t>(o)][static_cast<size_t>(i)];
    int wt[3][3];
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            wt[o][i] = weight[static_cast<size_t>(o)][static_cast<size_t>(i)];

    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const Products* const pt = &prod;
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=, &wt](int y0, int y1) {
        const auto& t = pt->t;
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = bits + y * bpl;
            for (int x = 0; x < w; ++x, p += 3) {
                const int b = p[0], g = p[1], r = p[2];
                p[2] = mixOut(r, g, b, t[0][0], t[0][1], t[0][2], wt[0][0], wt[0][1], wt[0][2]);
                p[1] = mixOut(r, g, b, t[1][0], t[1][1], t[1][2], wt[1][0], wt[1][1], wt[1][2]);
                p[0] = mixOut(r, g, b, t[2][0], t[2][1], t[2][2], wt[2][0], wt[2][1], wt[2][2]);
            }
        }
    });
}

} // namespace kx::workshop
