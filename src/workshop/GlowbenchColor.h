#pragma once
// Hue/lightness/saturation on the 0..255 scale shared by colour balance and hue/saturation.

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

} // namespace kx::workshop
