#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_Progress;

// Hue, saturation and lightness for the whole picture (entry 0, "全图") and for the six colour
// ranges red, yellow, green, cyan, blue, magenta (entries 1..6).
class TGlowbench_HueSaturationClass {
public:
    TGlowbench_HueSaturationClass() { Reset(); }

    void Reset();
    void BuildTransfers();
    // Calls BuildTransfers, then maps every pixel.
    void Apply(QImage& bitmap, TGlowbench_Progress* progress = nullptr);

    std::array<int32_t, 7> hue{};          // -180..180 degrees
    std::array<int32_t, 7> saturation{};   // -100..100
    std::array<int32_t, 7> lightness{};    // -100..100

    // Range 0..5 of a rounded hue 0..255.
    static int RangeOfHue(int h);

    const std::array<int32_t, 256>& hueTransfer(int range) const { return m_hue[static_cast<size_t>(range)]; }
    const std::array<int32_t, 256>& saturationTransfer(int range) const { return m_sat[static_cast<size_t>(range)]; }
    const std::array<int32_t, 256>& lightnessTransfer(int range) const { return m_light[static_cast<size_t>(range)]; }

private:
    std::array<std::array<int32_t, 256>, 6> m_hue{};
    std::array<std::array<int32_t, 256>, 6> m_sat{};
    std::array<std::array<int32_t, 256>, 6> m_light{};
};

} // namespace kx::workshop
