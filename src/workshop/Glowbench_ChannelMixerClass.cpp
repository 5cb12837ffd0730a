#include "workshop/Glowbench_ChannelMixerClass.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <vector>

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

// The exact integer sum S = R wR + G wG + B wB decides every value, (S + 50) div 100, except a
// tie at .5 (S mod 100 = 50), where the floating-point sum of the three quotients, which may land
// either side of the half, has the last word. Rows are mixed in stages so the integer part runs
// in vector registers.
__attribute__((target_clones("avx2", "default")))
void mixOutput(const int32_t* R, const int32_t* G, const int32_t* B, int n, int wr, int wg, int wb, int32_t* q,
               int32_t* tie)
{
    for (int x = 0; x < n; ++x) {
        const int s = R[x] * wr + G[x] * wg + B[x] * wb;
        const int t = s + 50;
        const int d = t / 100;
        const int v = d < 0 ? 0 : d;
        q[x] = v > 255 ? 255 : v;
        tie[x] = (t == d * 100) & (s > 0) & (s < 25550);
    }
}

} // namespace

void TGlowbench_ChannelMixerClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    if (!Ensure24(bitmap))
        return;
    int wt[3][3];
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            wt[o][i] = weight[static_cast<size_t>(o)][static_cast<size_t>(i)];

    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const int(*const wp)[3] = wt;
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        const size_t n = static_cast<size_t>(w);
        std::vector<int32_t> in(3 * n), out(3 * n), tie(3 * n);
        int32_t* const R = in.data();
        int32_t* const G = R + n;
        int32_t* const B = G + n;
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = bits + y * bpl;
            for (size_t x = 0; x < n; ++x) {
                B[x] = p[3 * x];
                G[x] = p[3 * x + 1];
                R[x] = p[3 * x + 2];
            }
            for (int o = 0; o < 3; ++o)
                mixOutput(R, G, B, w, wp[o][0], wp[o][1], wp[o][2], out.data() + static_cast<size_t>(o) * n,
                          tie.data() + static_cast<size_t>(o) * n);
            for (size_t x = 0; x < n; ++x) {
                for (int o = 0; o < 3; ++o) {
                    const size_t k = static_cast<size_t>(o) * n + x;
                    if (tie[k])
                        out[k] = MixValue(R[x], G[x], B[x], wp[o][0], wp[o][1], wp[o][2]);
                }
                p[3 * x + 2] = static_cast<uint8_t>(out[x]);
                p[3 * x + 1] = static_cast<uint8_t>(out[n + x]);
                p[3 * x] = static_cast<uint8_t>(out[2 * n + x]);
            }
        }
    });
}

} // namespace kx::workshop
