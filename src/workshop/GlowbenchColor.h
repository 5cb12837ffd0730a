#pragma once
// Hue/lightness/saturation on the 0..255 scale shared by colour balance and hue/saturation.
#include <cstdint>

namespace kx::workshop {

struct RgbTriple {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// Hue 0..255 (wrapping once), saturation and lightness 0..255; results limited to 0..255.
RgbTriple HlsToRgb(int hue, int saturation, int lightness);

// Hue of a pixel on the 0..255 scale (x42.5 per sextant, wrapped into 0..255) and the
// saturation before rounding; mx > mn required.
struct HueSat {
    double hue;
    double saturation;
};
HueSat RgbToHueSat(int r, int g, int b, int mx, int mn, int lightness);

// The hue of a sextant: (difference / delta + sextant * 2) * 42.5, wrapped into 0..255.
inline double HueOfSextant(int difference, int delta, int sextant)
{
    double h = static_cast<double>(difference) / delta;
    if (sextant != 0)
        h += 2.0 * sextant;
    h *= 42.5;
    if (h < 0)
        h += 255.0;
    else if (h > 255)
        h -= 255.0;
    return h;
}

// Just the hue part of RgbToHueSat.
inline double HueOf(int r, int g, int b, int mx, int mn)
{
    if (r == mx)
        return HueOfSextant(g - b, mx - mn, 0);
    if (g == mx)
        return HueOfSextant(b - r, mx - mn, 1);
    return HueOfSextant(r - g, mx - mn, 2);
}

// Per-pixel helpers for the passes: the same arithmetic as above with the parts that depend on
// two bytes only taken from tables built once.
class HlsTables {
public:
    static const HlsTables& instance();

    static constexpr int kRowLength = 44;   // steps 0..42 of the ramps and the flat top

    // Steps of a hue 0..255 into a value row, for red, green and blue.
    struct HueSteps {
        uint8_t red;
        uint8_t green;
        uint8_t blue;
    };

    // round(saturation) for a pixel with largest mx and smallest mn, in double (hue/saturation) or
    // held as a 32-bit float first (colour balance); 0 when mx <= mn.
    int saturation(int mx, int mn) const { return m_sat[mx][mn]; }
    // round(HueOf(...)) for mx > mn.
    int roundedHue(int r, int g, int b, int mx, int mn) const
    {
        const int delta = mx - mn;
        if (r == mx)
            return m_hue[0][delta][g - b + 255];
        if (g == mx)
            return m_hue[1][delta][b - r + 255];
        return m_hue[2][delta][r - g + 255];
    }
    int saturationViaFloat(int mx, int mn) const { return m_satFloat[mx][mn]; }
    const HueSteps& steps(int hue) const { return m_steps[hue]; }
    // The values of HlsToRgb for saturation and lightness 0..255 along the steps of a hue.
    const uint8_t* valueRow(int saturation, int lightness) const { return m_value[saturation][lightness]; }
    // HlsToRgb for hue, saturation and lightness 0..255; identical results.
    RgbTriple toRgb(int hue, int saturation, int lightness) const
    {
        const uint8_t* v = valueRow(saturation, lightness);
        const HueSteps& st = m_steps[hue];
        return {v[st.red], v[st.green], v[st.blue]};
    }

private:
    HlsTables();
    // The step of a hue t into the ramps: t..0 rising, 43 the flat top, 170 - t falling, 0 the
    // flat bottom (the rising and falling ramps are the same formula for the same step).
    static constexpr int kTop = kRowLength - 1;
    HueSteps m_steps[256];
    uint8_t m_sat[256][256];
    uint8_t m_hue[3][256][511];   // [sextant: red, green, blue largest][delta][difference + 255]
    uint8_t m_satFloat[256][256];
    // [saturation][lightness][step]; (l, l, l) at saturation 0. A row is read per pixel from a table
    // larger than the cache: padded to a cache line, it costs one line fetch instead of often two.
    static constexpr int kRowStride = 64;
    alignas(kRowStride) uint8_t m_value[256][256][kRowStride];
};

} // namespace kx::workshop
