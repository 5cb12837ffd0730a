/*
 * Converts between hue, lightness and saturation on a 0..255 scale and RGB, and builds lookup
 * tables once per process that repeat the same arithmetic per pixel. HlsToRgb gets two factors m1
 * and m2 from saturation and lightness through hlsFactors, then evaluates hlsValue at three hues
 * 85 apart for red, green and blue. The HlsTables constructor fills its saturation and hue tables
 * from the same formulas. It maps each hue to a step on a 44-entry value row and fills those rows
 * with hlsValue, so a lookup follows the direct path.
 */
#include "workshop/GlowbenchColor.h"

#include "workshop/GlowbenchPixel.h"

#include <cstring>

namespace kx::workshop {

namespace {

inline int hlsValue(float m1, float m2, int t)
{
    // A single wrap by 255, not 256: t = 300 becomes 45 and t = -40 becomes 215.
    if (t > 255)
        t -= 255;
    else if (t < 0)
        t += 255;
    double v;
    // Rises over 0..42.5, stays at m2 up to 127.5, falls until 170, then stays at m1; the
    // half-step bounds keep t = 42 on the ramp.
    if (t < 42.5)
        v = m1 + (static_cast<double>(m2) - m1) * t / 42.5;
    else if (t < 127.5)
        v = m2;
    else if (t < 170)
        v = m1 + (static_cast<double>(m2) - m1) * (170 - t) / 42.5;
    else
        v = m1;
    return ClampRound(255.0 * v, 0, 255);
}

inline void hlsFactors(int s, int l, float& m1, float& m2)
{
    // For l = 200 and s = 100: m2 = (300 - 20000/255) / 255 ≈ 0.869, and m1 = 200/127.5 - m2 ≈
    // 0.700.
    if (l < 128)
        m2 = static_cast<float>(static_cast<double>(l * (255 + s)) / 65025.0);
    else
        m2 = static_cast<float>((l + s - static_cast<double>(l * s) / 255.0) / 255.0);
    m1 = static_cast<float>(l / 127.5 - m2);
}

} // namespace

RgbTriple HlsToRgb(int h, int s, int l)
{
    // Zero saturation gives grey at the lightness, whatever the hue.
    if (s == 0)
        return {l, l, l};
    float m1, m2;
    hlsFactors(s, l, m1, m2);
    return {hlsValue(m1, m2, h + 85), hlsValue(m1, m2, h), hlsValue(m1, m2, h - 85)};
}

HueSat RgbToHueSat(int r, int g, int b, int mx, int mn, int l)
{
    const int delta = mx - mn;
    double s;
    if (l < 128)
        s = 255.0 * delta / (mx + mn);
    else
        s = 255.0 * delta / (511 - mx - mn);
    return {HueOf(r, g, b, mx, mn), s};
}

const HlsTables& HlsTables::instance()
{
    static const HlsTables* tables = new HlsTables();   // lives for the process; built once, thread-safe
    return *tables;
}

HlsTables::HlsTables()
{
    for (int mx = 0; mx < 256; ++mx)
        for (int mn = 0; mn < 256; ++mn) {
            // A pair with mx <= mn gets saturation 0, which also keeps mx + mn = 0 out of the
            // division.
            if (mx <= mn) {
                m_sat[mx][mn] = m_satFloat[mx][mn] = 0;
                continue;
            }
            const int l = (mx + mn + 1) / 2;
            const double s = l < 128 ? 255.0 * (mx - mn) / (mx + mn) : 255.0 * (mx - mn) / (511 - mx - mn);
            m_sat[mx][mn] = static_cast<uint8_t>(ClampInt(RoundEven(s), 0, 255));
            m_satFloat[mx][mn] = static_cast<uint8_t>(ClampInt(RoundEvenF(static_cast<float>(s)), 0, 255));
        }
    // Delta 0 is never filled; roundedHue is only valid for mx > mn.
    for (int sextant = 0; sextant < 3; ++sextant)
        for (int delta = 1; delta < 256; ++delta)
            for (int d = -delta; d <= delta; ++d)
                m_hue[sextant][delta][d + 255] = static_cast<uint8_t>(ClampInt(RoundEven(HueOfSextant(d, delta, sextant)), 0, 255));
    // t = h + 85, h, h - 85 lies in -85..340: one wrap brings it into 0..255, as in hlsValue
    const auto stepOf = [](int t) {
        if (t > 255)
            t -= 255;
        else if (t < 0)
            t += 255;
        if (t < 42.5)
            return static_cast<uint8_t>(t);
        if (t < 127.5)
            return static_cast<uint8_t>(kTop);
        if (t < 170)
            return static_cast<uint8_t>(170 - t);
        return static_cast<uint8_t>(0);
    };
    // For h = 0 the steps are kTop for red (t = 85), 0 for green, and 0 for blue (t = -85 wraps to
    // 170).
    for (int h = 0; h < 256; ++h)
        m_steps[h] = {stepOf(h + 85), stepOf(h), stepOf(h - 85)};
    for (int l = 0; l < 256; ++l)
        std::memset(m_value[0][l], l, kRowLength);   // no saturation: grey at any hue
    for (int s = 1; s < 256; ++s)
        for (int l = 0; l < 256; ++l) {
            float m1, m2;
            hlsFactors(s, l, m1, m2);
            // The falling ramp at t equals the rising ramp at 170 - t, so steps 0..42 serve both;
            // the top entry is taken at hue 100 on the flat m2 part.
            for (int u = 0; u < kTop; ++u)
                m_value[s][l][u] = static_cast<uint8_t>(hlsValue(m1, m2, u));
            m_value[s][l][kTop] = static_cast<uint8_t>(hlsValue(m1, m2, 100));
        }
}

} // namespace kx::workshop
