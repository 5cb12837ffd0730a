#pragma once
// The fixed recipes the workshop's dialogs run: skin tone, colour cast, camera correction and the
// special-effect presets. Each works on the picture in place with the settings given.
#include <QImage>

namespace kx::workshop {

class TGlowbench_ProcModule;

// "人像肤色调整": strength 1..50, red gain 0..100.
struct SkinToneSettings {
    int amount = 3;
    int redGain = 4;
};

// "照片偏色调整": type 0 偏红, 1 偏黄, 2 偏蓝, 3 偏绿; amount 0..100.
struct ColorCastSettings {
    int type = 0;
    int amount = 20;
};

// "反差增强" (code 1): all 0..100.
struct ContrastBoostSettings {
    int darkDetail = 30;       // "AB"
    int contrast = 30;         // "FC"
    int highlights = 100;      // "GG"
    int light = 2;             // "Light"
};

// "绿色风景" (code 30): 0..255.
struct GreenLandscapeSettings {
    int bright = 132;          // "Bright"
    int contrast = 30;         // "Cont"
};

// "晚霞渲染" (codes 60 and 61): 0..255.
struct SunsetSettings {
    int redGain = 105;         // "RGain"
    int blueGain = 105;        // "BGain"
    int bright = 122;          // "Bright"
};

// "黑白照片" (code 63).
struct BlackWhiteSettings {
    int threshold = 127;       // "Threshold"
    bool automatic = false;    // "AutoT"
};

struct EffectSettings {
    ContrastBoostSettings contrastBoost;
    GreenLandscapeSettings greenLandscape;
    SunsetSettings sunsetSoft;      // code 60
    SunsetSettings sunsetStrong;    // code 61
    BlackWhiteSettings blackWhite;
};

// Preset codes that do something; every other code (the group nodes among them) does nothing.
bool IsEffectCode(int code);

void ApplySkinTone(TGlowbench_ProcModule& module, QImage& picture, const SkinToneSettings& s);
void ApplyColorCast(TGlowbench_ProcModule& module, QImage& picture, const ColorCastSettings& s);
// "Nikon 5700人像偏红修正": amount 0..100.
void ApplyCameraCorrection(TGlowbench_ProcModule& module, QImage& picture, int amount);
// Returns false for a code that is no preset (the picture is then untouched).
bool ApplySpecialEffect(TGlowbench_ProcModule& module, QImage& picture, int code, const EffectSettings& s);

} // namespace kx::workshop
