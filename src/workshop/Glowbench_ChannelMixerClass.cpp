#include "workshop/Glowbench_ChannelMixerClass.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <memory>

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

void TGlowbench_ChannelMixerClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    if (!Ensure24(bitmap))
        return;
    // quotient[output][input][value] = value * weight / 100, the very terms of the sum
    struct Quotients {
        double t[3][3][256];
    };
    auto quotients = std::make_unique<Quotients>();
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            for (int v = 0; v < 256; ++v)
                quotients->t[o][i][v] = v * weight[static_cast<size_t>(o)][static_cast<size_t>(i)] / 100.0;

    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const Quotients* const qt = quotients.get();
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const Quotients* qt) {
            const auto& t = qt->t;
            auto out = [](double v) {
                v = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
                return static_cast<uint8_t>(RoundEven(v));
            };
            for (int y = y0; y < y1; ++y) {
                uint8_t* p = bits + y * bpl;
                for (int x = 0; x < w; ++x, p += 3) {
                    const int b = p[0], g = p[1], r = p[2];
                    p[2] = out(t[0][0][r] + t[0][1][g] + t[0][2][b]);
                    p[1] = out(t[1][0][r] + t[1][1][g] + t[1][2][b]);
                    p[0] = out(t[2][0][r] + t[2][1][g] + t[2][2][b]);
                }
            }
        }(y0, y1, bits, bpl, w, qt);
    });
}

} // namespace kx::workshop
