#include "workshop/GlowbenchColor.h"

#include "workshop/GlowbenchPixel.h"

namespace kx::workshop {

namespace {

inline int hlsValue(float m1, float m2, int t)
{
    if (t > 255)
        t -= 255;
    else if (t < 0)
        t += 255;
    double v;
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

} // namespace

RgbTriple HlsToRgb(int h, int s, int l)
{
    if (s == 0)
        return {l, l, l};
    float m2;
    if (l < 128)
        m2 = static_cast<float>(static_cast<double>(l * (255 + s)) / 65025.0);
    else
        m2 = static_cast<float>((l + s - static_cast<double>(l * s) / 255.0) / 255.0);
    const float m1 = static_cast<float>(l / 127.5 - m2);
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
    double h;
    if (r == mx)
        h = static_cast<double>(g - b) / delta;
    else if (g == mx)
        h = static_cast<double>(b - r) / delta + 2.0;
    else
        h = static_cast<double>(r - g) / delta + 4.0;
    h *= 42.5;
    if (h < 0)
        h += 255.0;
    else if (h > 255)
        h -= 255.0;
    return {h, s};
}

} // namespace kx::workshop
