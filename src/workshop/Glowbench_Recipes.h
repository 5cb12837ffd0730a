#pragma once
// The fixed recipes the workshop's dialogs run: skin tone, colour cast, camera correction and the
// special-effect presets. Each works on the picture in place with the settings given.
#include <QImage>

namespace kx::workshop {

class TGlowbench_ProcModule;

// The special-effect presets by their stored code (the dialog keeps the last one chosen).
enum EffectCode : int {
    kEffectContrastBoost = 1,
    kEffectGreenLandscape = 30,
    kEffectDarkYellow = 32,
    kEffectVividCyan = 34,
    kEffectOldMagazine = 37,
    kEffectSunsetSoft = 60,
    kEffectSunsetStrong = 61,
    kEffectMonochrome = 62,
    kEffectBlackWhite = 63,
};

// "人像肤色调整": strength 1..50, red gain 0..100.
struct SkinToneSettings {
    int amount = 3;
    int redGain = 4;
};

// "照片偏色调整": the cast to take out, by its stored number; amount 0..100.
enum ColorCast : int {
    kCastRed = 0,     // 偏红
    kCastYellow = 1,  // 偏黄
    kCastBlue = 2,    // 偏蓝
    kCastGreen = 3,   // 偏绿
};
struct ColorCastSettings {
    int type = kCastRed;
    int amount = 20;
};

// "反差增强" (kEffectContrastBoost): all 0..100.
struct ContrastBoostSettings {
    int darkDetail = 30;       // "AB"
    int contrast = 30;         // "FC"
    int highlights = 100;      // "GG"
    int light = 2;             // "Light"
};

// "绿色风景" (kEffectGreenLandscape): 0..255.
struct GreenLandscapeSettings {
    int bright = 132;          // "Bright"
    int contrast = 30;         // "Cont"
};

// "晚霞渲染" (kEffectSunsetSoft and kEffectSunsetStrong): 0..255.
struct SunsetSettings {
    int redGain = 105;         // "RGain"
    int blueGain = 105;        // "BGain"
    int bright = 122;          // "Bright"
};

// "黑白照片" (kEffectBlackWhite).
struct BlackWhiteSettings {
    int threshold = 127;       // "Threshold"
    bool automatic = false;    // "AutoT"
};

struct EffectSettings {
    ContrastBoostSettings contrastBoost;
    GreenLandscapeSettings greenLandscape;
    SunsetSettings sunsetSoft;
    SunsetSettings sunsetStrong;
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
