/*
 * Builds colour presets and quick corrections by chaining the module's pixel passes with the
 * levels, curve, colour-balance, hue-saturation and channel-mixer classes on one picture, each
 * step working on what the previous one left. ApplySpecialEffect checks the effect code and makes
 * sure the picture is 24-bit, then dispatches to one preset. Blend layers are copies taken before
 * the blends start, so each blend reads a fixed state while the base changes.
 */
#include "workshop/Glowbench_Recipes.h"

#include "workshop/GlowbenchPixel.h"
#include "workshop/Glowbench_ChannelMixerClass.h"
#include "workshop/Glowbench_ColorBalanceClass.h"
#include "workshop/Glowbench_CurveClass.h"
#include "workshop/Glowbench_HueSaturationClass.h"
#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/Glowbench_ProcModule.h"

#include "imaging/Threshold.h"

#include <algorithm>

namespace kx::workshop {

namespace {

// These are channel indices as the module and the channel mixer take them; levels and curve
// records use their own index numbers.
enum Channel { Red = 0, Green = 1, Blue = 2 };

void levelsRecord(TGlowbench_LevelsClass& lv, int index, int low, float gamma, int high)
{
    lv.SetLowInput(index, low);
    lv.SetGamma(index, gamma);
    lv.SetHighInput(index, high);
}

void applyLevels(TGlowbench_ProcModule& m, QImage& pic, int index, int low, float gamma, int high)
{
    TGlowbench_LevelsClass lv;
    levelsRecord(lv, index, low, gamma, high);
    lv.Apply(pic, &m.progress());
}

// The gamma a brightness setting stands for; 127 is neutral.
float brightGamma(int bright)
{
    // Exactly 127 skips PositionToGamma and gives 1; any other setting is passed as position 255 -
    // bright.
    return bright == 127 ? 1.0f : TGlowbench_LevelsClass::PositionToGamma(0, 255 - bright, 255);
}

// A copy of the picture with blue and green inverted, the layer of the 反转负冲 presets.
QImage invertedBlueGreen(TGlowbench_ProcModule& m, const QImage& pic)
{
    // The inversion works on a copy, so the caller's picture is unchanged.
    QImage c = pic.copy();
    m.InvertChannel(c, Blue);
    m.InvertChannel(c, Green);
    return c;
}

void setCurve(TGlowbench_CurveClass& cv, int index, std::initializer_list<std::pair<int, int>> points)
{
    // Clearing first makes the given points the whole curve for that index.
    cv.ClearPoints(index);
    for (const auto& [x, y] : points)
        cv.AddPoint(index, x, y);
}

void contrastBoost(TGlowbench_ProcModule& m, QImage& pic, const ContrastBoostSettings& s)
{
    // Gamma is light / 40 + 1, capped at 9.9: light 80 gives 3.0, and light 400 would give 11 but
    // is held at 9.9.
    applyLevels(m, pic, 0, 0, std::min(9.9f, static_cast<float>(s.light / 40.0 + 1.0)), 255);
    // Both layers are copies of the same state; nothing changes them, so one serves for both.
    const QImage layer = pic.copy();
    m.MultiplyAll(pic, layer, s.darkDetail);
    m.OverlayAll(pic, layer, s.contrast);
    m.SoftLightMixAll(pic, layer, s.highlights);
}

void greenLandscape(TGlowbench_ProcModule& m, QImage& pic, const GreenLandscapeSettings& s)
{
    TGlowbench_CurveClass cv;
    setCurve(cv, 0, {{0, 0}, {73, 46}, {179, 213}, {255, 255}});
    setCurve(cv, 1, {{0, 0}, {89, 21}, {190, 149}, {255, 235}});
    setCurve(cv, 2, {{0, 21}, {73, 90}, {187, 149}, {255, 215}});
    setCurve(cv, 3, {{0, 0}, {45, 68}, {202, 147}, {255, 255}});
    cv.Prepare();
    cv.Apply(pic, &m.progress());
    // The high input is 255 - contrast, never below 17, so contrast 250 gives 17.
    applyLevels(m, pic, 0, 13, brightGamma(s.bright), std::max(255 - s.contrast, 17));
}

void darkYellow(TGlowbench_ProcModule& m, QImage& pic)   // 天地玄黄
{
    // The layer is taken once, and the later blends all read the same inverted copy while pic
    // changes under them.
    const QImage c = invertedBlueGreen(m, pic);
    m.MultiplyChannel(pic, c, Blue, 50);
    m.MultiplyChannel(pic, c, Green, 20);
    m.DarkenChannel(pic, c, Red, 100);
    TGlowbench_LevelsClass lv;
    levelsRecord(lv, 1, 0, 1.28f, 255);
    levelsRecord(lv, 2, 0, 1.37f, 255);
    levelsRecord(lv, 3, 0, 0.76f, 255);
    lv.Apply(pic, &m.progress());
    m.BrightnessContrastAll(pic, -3, 16);
    TGlowbench_ColorBalanceClass cb;
    cb.SetCyanRed(TGlowbench_ColorBalanceClass::Midtones, -20);
    cb.SetMagentaGreen(TGlowbench_ColorBalanceClass::Midtones, -20);
    cb.SetYellowBlue(TGlowbench_ColorBalanceClass::Midtones, 100);
    cb.SetYellowBlue(TGlowbench_ColorBalanceClass::Highlights, 20);
    cb.Apply(pic, &m.progress());
    applyLevels(m, pic, 0, 10, 1.05f, 200);
}

void vividCyan(TGlowbench_ProcModule& m, QImage& pic)   // 颜色青艳
{
    const QImage c = invertedBlueGreen(m, pic);
    m.MultiplyChannel(pic, c, Blue, 50);
    m.MultiplyChannel(pic, c, Green, 20);
    m.BurnChannel(pic, c, Red, 100);
    TGlowbench_LevelsClass lv;
    levelsRecord(lv, 1, 51, 1.28f, 255);
    levelsRecord(lv, 2, 46, 1.37f, 221);
    levelsRecord(lv, 3, 21, 0.76f, 151);
    lv.Apply(pic, &m.progress());
    TGlowbench_HueSaturationClass hs;
    hs.saturation[0] = 17;
    hs.Apply(pic, &m.progress());
    applyLevels(m, pic, 0, 0, 1.05f, 235);
}

void oldMagazine(TGlowbench_ProcModule& m, QImage& pic)   // 过期画报
{
    const QImage c = invertedBlueGreen(m, pic);
    m.MultiplyChannel(pic, c, Blue, 50);
    m.MultiplyChannel(pic, c, Green, 20);
    m.BurnChannel(pic, c, Red, 50);
    TGlowbench_LevelsClass lv;
    levelsRecord(lv, 1, 0, 1.28f, 255);
    levelsRecord(lv, 2, 0, 1.37f, 255);
    levelsRecord(lv, 3, 0, 0.76f, 255);
    lv.Apply(pic, &m.progress());
    TGlowbench_CurveClass cv;
    cv.AddPoint(2, 140, 109);
    cv.AddPoint(3, 80, 131);
    cv.Prepare();
    cv.Apply(pic, &m.progress());
    TGlowbench_ColorBalanceClass cb;
    cb.SetMagentaGreen(TGlowbench_ColorBalanceClass::Midtones, 10);
    cb.SetYellowBlue(TGlowbench_ColorBalanceClass::Midtones, 5);
    cb.Apply(pic, &m.progress());
    applyLevels(m, pic, 0, 15, 1.0f, 210);
}

void sunset(TGlowbench_ProcModule& m, QImage& pic, const SunsetSettings& s, bool strong)
{
    const float gamma = brightGamma(s.bright);
    QImage c = pic.copy();
    // c and pic get different level records from the same starting state, and each high input is
    // floored at 24. The strong preset then overlays c at factor 100, while the soft one uses soft
    // light.
    applyLevels(m, c, 1, 20, gamma, std::max(255 - s.redGain, 24));
    applyLevels(m, pic, 3, 20, gamma, std::max(255 - s.blueGain, 24));
    if (strong)
        m.OverlayAll(pic, c, 100);
    else
        m.SoftLightAll(pic, c);
}

} // namespace

bool IsEffectCode(int code)
{
    // Exactly these nine codes are effects; ApplySpecialEffect rejects every other code.
    switch (code) {
    case kEffectContrastBoost: case kEffectGreenLandscape: case kEffectDarkYellow: case kEffectVividCyan:
    case kEffectOldMagazine: case kEffectSunsetSoft: case kEffectSunsetStrong: case kEffectMonochrome:
    case kEffectBlackWhite:
        return true;
    default:
        return false;
    }
}

void ApplySkinTone(TGlowbench_ProcModule& m, QImage& pic, const SkinToneSettings& s)
{
    TGlowbench_ChannelMixerClass mixer;
    // The mixer weights scale with amount: amount 5 gives 10 and 20.
    mixer.weight[Green][Red] = static_cast<int16_t>(2 * s.amount);
    mixer.weight[Blue][Green] = static_cast<int16_t>(4 * s.amount);
    mixer.Apply(pic, &m.progress());
    // A red gain of 0 skips the extra red brightness/contrast pass.
    if (s.redGain != 0)
        m.BrightnessContrastChannel(pic, Red, 4, s.redGain);
}

void ApplyColorCast(TGlowbench_ProcModule& m, QImage& pic, const ColorCastSettings& s)
{
    TGlowbench_ColorBalanceClass cb;
    constexpr int hi = TGlowbench_ColorBalanceClass::Highlights;
    // An unknown cast type sets nothing, but the balance is still applied.
    switch (s.type) {
    case kCastRed: cb.SetCyanRed(hi, -s.amount); break;
    case kCastYellow: cb.SetYellowBlue(hi, s.amount); break;
    case kCastBlue: cb.SetYellowBlue(hi, -s.amount); break;
    case kCastGreen: cb.SetMagentaGreen(hi, -s.amount); break;
    default: break;
    }
    cb.Apply(pic, &m.progress());
}

void ApplyCameraCorrection(TGlowbench_ProcModule& m, QImage& pic, int amount)
{
    TGlowbench_HueSaturationClass hs;
    hs.saturation[1] = -amount;
    hs.Apply(pic, &m.progress());
    TGlowbench_ChannelMixerClass mixer;
    mixer.weight[Green][Red] = 6;
    mixer.weight[Blue][Red] = 6;
    mixer.Apply(pic, &m.progress());
}

bool ApplySpecialEffect(TGlowbench_ProcModule& m, QImage& pic, int code, const EffectSettings& s)
{
    // Unknown codes and pictures that Ensure24 rejects return false before any change. After that
    // the result is true, whatever the steps return.
    if (!IsEffectCode(code) || !Ensure24(pic))
        return false;
    switch (code) {
    case kEffectContrastBoost: contrastBoost(m, pic, s.contrastBoost); break;
    case kEffectGreenLandscape: greenLandscape(m, pic, s.greenLandscape); break;
    case kEffectDarkYellow: darkYellow(m, pic); break;
    case kEffectVividCyan: vividCyan(m, pic); break;
    case kEffectOldMagazine: oldMagazine(m, pic); break;
    case kEffectSunsetSoft: sunset(m, pic, s.sunsetSoft, false); break;
    case kEffectSunsetStrong: sunset(m, pic, s.sunsetStrong, true); break;
    case kEffectMonochrome:
        m.ToGrey(pic);
        m.AutoExposure(pic, 5);
        break;
    // A threshold of -1 asks for the automatic one; a manual threshold is clamped to 0..255.
    case kEffectBlackWhite:
        // the imaging layer's black-and-white conversion (automatic: Otsu's threshold)
        kx::imaging::convertToBlackWhite(pic, s.blackWhite.automatic ? -1 : ClampInt(s.blackWhite.threshold, 0, 255));
        break;
    default: break;
    }
    return true;
}

} // namespace kx::workshop
