// Fill light: lifts dark areas by screening them with themselves under a soft mask.
#include "workshop/Glowbench_ProcModule.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <new>
#include <vector>

namespace kx::workshop {

// Splits strength into passes of at most 100: passes = strength / 100 + 1 and opacity = strength /
// passes, rounded. Strength 250 gives 3 passes of 83, and strength 100 gives 2 passes of 50.
TGlowbench_ProcModule::FillLightArgs TGlowbench_ProcModule::FillLightFromDialog(int strength, int feather,
                                                                                bool featherOff, double reduction)
{
    FillLightArgs a;
    a.passes = strength / 100 + 1;
    a.opacity = RoundEven(static_cast<double>(strength) / a.passes);
    a.feather = featherOff ? 0 : feather;
    // A reduction of 1.5 or more halves the feather step count, so 6 becomes 3.
    if (reduction >= 1.5)
        a.feather = RoundEven(a.feather / 2.0);
    return a;
}

int TGlowbench_ProcModule::AddSomeLight(QImage& bitmap, int threshold, int passes, int opacity, int feather)
{
    if (!Ensure24(bitmap))
        return NoPicture;
    const int w = bitmap.width();
    const int h = bitmap.height();
    const long long pixels = static_cast<long long>(w) * h;
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();

    // Only the first byte of the mask is ever read, so one byte per pixel holds it.
    std::vector<uint8_t> maskStore;
    // If the mask allocation fails, NoMemory is returned before any pixel is changed.
    try {
        maskStore.resize(static_cast<size_t>(pixels));
    } catch (const std::bad_alloc&) {
        return NoMemory;
    }
    uint8_t* const mask = maskStore.data();

    // Per-byte luminance terms: lb takes p[0], lg takes p[1] and lr takes p[2].
    double lb[256], lg[256], lr[256];
    for (int v = 0; v < 256; ++v) {
        lb[v] = 0.072169 * v;
        lg[v] = 0.71516 * v;
        lr[v] = 0.212671 * v;
    }
    RunRowPass(h, pixels, &m_progress, [=, &lb, &lg, &lr](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = bits + y * bpl;
            uint8_t* m = mask + static_cast<size_t>(y) * static_cast<size_t>(w);
            for (int x = 0; x < w; ++x, p += 3) {
                const int lum = ClampRound(lb[p[0]] + lg[p[1]] + lr[p[2]], 0, 255);
                // Pixels brighter than threshold get 255, which the light passes skip. Darker
                // pixels keep their luminance as the mask value.
                m[x] = static_cast<uint8_t>(lum > threshold ? 255 : lum);
            }
        }
    });

    // The feather pass reads values it has already rewritten, so it runs in order on one thread.
    for (int f = 0; f < feather; ++f) {
        m_progress.ResetProgress();
        for (int r = 0; r < h; ++r) {
            m_progress.RowStarted(r, h);
            // Each feather step averages the four diagonal neighbours 3 rows and 3 columns away,
            // falling back to the pixel's own row or column at the edges. Rows above have already
            // been rewritten in this step.
            const uint8_t* up = mask + static_cast<size_t>(r - 3 < 0 ? r : r - 3) * static_cast<size_t>(w);
            const uint8_t* down = mask + static_cast<size_t>(r + 3 > h - 1 ? r : r + 3) * static_cast<size_t>(w);
            uint8_t* row = mask + static_cast<size_t>(r) * static_cast<size_t>(w);
            for (int i = 0; i < w; ++i) {
                const int left = i - 3 < 0 ? i : i - 3;
                const int right = i + 3 > w - 1 ? i : i + 3;
                row[i] = static_cast<uint8_t>((up[left] + down[left] + up[right] + down[right]) >> 2);
            }
        }
        m_progress.ResetProgress();
    }

    // An opacity above 100 % would push values past white.
    const int strength = RoundEven(ClampInt(opacity, 0, 100) / 100.0 * 255.0);
    int alpha[256];
    int screen[256];
    for (int v = 0; v < 256; ++v) {
        // alpha[v] combines the strength (0..255, where 100 % gives 255) with 255 - v. screen[v]
        // is v screened with itself.
        alpha[v] = Mul255(strength, 255 - v);
        screen[v] = 255 - Mul255(255 - v, 255 - v);
    }
    // Each pass starts from the pixels the previous one left, so the passes compound.
    for (int n = 0; n < passes; ++n) {
        RunRowPass(h, pixels, &m_progress, [=, &alpha, &screen](int y0, int y1) {
        // the loop reads its inputs from locals: byte stores could alias the closure
        [](int y0, int y1, uchar* bits, qsizetype bpl, int w, const uint8_t* mask, const int* alpha, const int* screen) {
                for (int y = y0; y < y1; ++y) {
                    uint8_t* p = bits + y * bpl;
                    const uint8_t* m = mask + static_cast<size_t>(y) * static_cast<size_t>(w);
                    for (int x = 0; x < w; ++x, p += 3) {
                        // A mask value of 255 means the pixel was above the threshold, so it is
                        // left as it is.
                        if (m[x] == 255)
                            continue;
                        const int a = alpha[m[x]];
                        for (int c = 0; c < 3; ++c) {
                            const int v = p[c];
                            p[c] = static_cast<uint8_t>(BlendToward(v, screen[v], a));
                        }
                    }
                }
            }(y0, y1, bits, bpl, w, mask, alpha, screen);
    });
    }
    return Done;
}

} // namespace kx::workshop
