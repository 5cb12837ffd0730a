#pragma once
#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_Progress;

// Colour balance for shadows, midtones and highlights, optionally keeping each pixel's lightness.
class TGlowbench_ColorBalanceClass {
public:
    enum Range { Shadows = 0, Midtones = 1, Highlights = 2 };

    TGlowbench_ColorBalanceClass();

    // Amounts to 0, preserve luminosity on; rebuilds the transfer tables.
    void Reset();
    void BuildLookup();
    // Calls BuildLookup, then maps every pixel.
    void Apply(QImage& bitmap, TGlowbench_Progress* progress = nullptr);

    // Amounts -100..100 per range (values outside are clamped).
    void SetCyanRed(int range, int amount);
    void SetMagentaGreen(int range, int amount);
    void SetYellowBlue(int range, int amount);

    std::array<int8_t, 3> cyanRed{};
    std::array<int8_t, 3> magentaGreen{};
    std::array<int8_t, 3> yellowBlue{};
    bool preserveLuminosity = true;

    const std::array<uint8_t, 256>& table(int channel) const { return m_tables[static_cast<size_t>(channel % 3)]; }

    // Transfer tables, in the order shadows/midtones/highlights add, then subtract.
    enum Transfer { ShadowsAdd, MidtonesAdd, HighlightsAdd, ShadowsSub, MidtonesSub, HighlightsSub };
    const std::array<float, 256>& transfer(Transfer t) const { return m_transfer[t]; }

private:
    void buildTransfers();
    void buildTable(const std::array<int8_t, 3>& amounts, std::array<uint8_t, 256>& table) const;

    std::array<std::array<float, 256>, 6> m_transfer{};
    std::array<std::array<uint8_t, 256>, 3> m_tables{};
};

} // namespace kx::workshop
