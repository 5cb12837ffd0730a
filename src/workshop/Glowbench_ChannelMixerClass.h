#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_Progress;

// Each output channel as a weighted sum (percentages) of the red, green and blue inputs.
class TGlowbench_ChannelMixerClass {
public:
    TGlowbench_ChannelMixerClass() { Reset(); }

    // Identity: red<-red, green<-green, blue<-blue at 100, the rest 0.
    void Reset();
    void Apply(QImage& bitmap, TGlowbench_Progress* progress = nullptr);

    // weight[output][input], channels 0 red, 1 green, 2 blue.
    std::array<std::array<int16_t, 3>, 3> weight{};

    // One output value as defined: each product divided by 100 in floating point, summed, rounded.
    static int MixValue(int r, int g, int b, int wr, int wg, int wb);
};

} // namespace kx::workshop
