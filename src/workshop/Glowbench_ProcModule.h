#pragma once
#include "workshop/Glowbench_Progress.h"

#include <QImage>
#include <array>
#include <cstdint>

namespace kx::workshop {

class TGlowbench_LabPlanes;

// The workshop's processing module: colour-space tables and the pixel operations that are not
// simple per-channel lookups. Every operation changes the bitmap in place and returns a status
// (0 done; see Status). Channels are 0 red, 1 green, 2 blue.
class TGlowbench_ProcModule {
public:
    enum Status {
        Done = 0,
        NoPicture = 1,      // null bitmap
        SizeMismatch = 2,   // layer, planes or bitmap of different sizes
        NotReady = 3,       // the colour matrices could not be built
        BadArgument = 4,    // channel or plane out of range
        NoMemory = 5,
    };

    struct GaussKernel {
        uint8_t radius = 1;
        std::array<float, 201> taps{};   // centred on index 100
    };

    TGlowbench_ProcModule();

    // False when the colour matrices could not be built (the Lab operations then answer NotReady).
    bool IsReady() const { return m_ready; }

    TGlowbench_Progress& progress() { return m_progress; }
    void SetProgressCallback(TGlowbench_Progress::Callback cb) { m_progress.SetCallback(std::move(cb)); }

    // --- brightness and contrast
    static int BrightnessContrastValue(int value, int brightness, int contrast);
    int BrightnessContrastAll(QImage& bitmap, int brightness, int contrast);
    // Any channel number other than 0..2 does nothing.
    int BrightnessContrastChannel(QImage& bitmap, int channel, int contrast, int brightness);

    // --- L*a*b* sharpening
    int RgbToLab(const QImage& bitmap, TGlowbench_LabPlanes& planes);
    int BlurPlane(int16_t* plane, int width, double sigma, int height);
    int UnsharpLab(QImage& bitmap, const TGlowbench_LabPlanes& planes, int threshold, int amount,
                   const int16_t* blurred);
    static GaussKernel MakeKernel(double sigma);
    // The sharpened L* (x200) of one pixel.
    static int SharpenedL(int l, int blurred, int threshold, int amount)
    {
        const int diff = l - blurred;
        if ((diff < 0 ? -2 * diff : 2 * diff) >= 200 * threshold)
            l += amount * diff / 100;
        return l < 0 ? 0 : (l > 20000 ? 20000 : l);
    }

    // --- corrections
    int WhiteBalanceByPoint(QImage& bitmap, int red, int green, int blue);
    int AddSomeLight(QImage& bitmap, int threshold, int passes, int opacity, int feather);
    // What the fill-light dialog passes for its strength (1..400) and feather: passes
    // strength div 100 + 1, opacity round(strength / passes), the feather (0 when switched off)
    // halved when the preview runs on a copy reduced by a factor of 1.5 or more.
    struct FillLightArgs {
        int passes, opacity, feather;
    };
    static FillLightArgs FillLightFromDialog(int strength, int feather, bool featherOff, double reduction);
    int AutoExposure(QImage& bitmap, int clip = 5);
    int AutoWhiteBalance(QImage& bitmap, int clip = 5);
    int ToGrey(QImage& bitmap);

    // --- blends (layer: a second bitmap of the same size; opacity or factor in %)
    int InvertChannel(QImage& bitmap, int channel);
    int BurnChannel(QImage& base, const QImage& layer, int channel, int opacity);
    int DarkenChannel(QImage& base, const QImage& layer, int channel, int opacity);
    int MultiplyChannel(QImage& base, const QImage& layer, int channel, int opacity);
    int MultiplyAll(QImage& base, const QImage& layer, int opacity);
    int OverlayAll(QImage& base, const QImage& layer, int factor);
    int SoftLightAll(QImage& base, const QImage& layer);
    int SoftLightMixAll(QImage& base, const QImage& layer, int opacity);

    // --- the tables, for those who check them
    float cubeRoot(int i) const { return m_cubeRoot[static_cast<size_t>(i)]; }
    uint8_t encode(int i) const { return m_encode[static_cast<size_t>(i)]; }
    float decode(int v) const { return m_decode[static_cast<size_t>(v)]; }
    float rgbToXyz(int row, int col) const { return m_m[row][col]; }
    float xyzToRgb(int row, int col) const { return m_minv[row][col]; }

    // 3 x 3 inverse; false (and `out` untouched) when the determinant is not positive.
    static bool Invert3x3(const float in[3][3], float out[3][3]);

    // Levels of the automatic corrections, exposed for the tests: one stretch weight for a dark end.
    static int StretchAmount(int lo);

private:
    void buildTables();
    int autoLevels(QImage& bitmap, int clip, int byteOffset);

    TGlowbench_Progress m_progress;
    bool m_ready = false;
    std::array<float, 10001> m_cubeRoot{};
    std::array<uint8_t, 10001> m_encode{};
    std::array<float, 256> m_decode{};
    float m_m[3][3]{};
    float m_minv[3][3]{};
};

} // namespace kx::workshop
