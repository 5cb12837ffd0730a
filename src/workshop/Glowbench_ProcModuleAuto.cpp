// Automatic exposure and white balance: balance the histogram's ends, then stretch the dark end.
#include "workshop/Glowbench_ProcModule.h"

#include "workshop/GlowbenchLut.h"
#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <atomic>
#include <cstdlib>

namespace kx::workshop {

namespace {

constexpr int kLuminance = -1;   // measure round(0.3 R + 0.59 G + 0.11 B) instead of one byte

struct Ends {
    int lo;
    int hi;
};

// Histogram of the measured value, and its ends above the cut.
Ends measure(const QImage& bitmap, int byteOffset, long long cut, TGlowbench_Progress* progress)
{
    const int w = bitmap.width();
    const int h = bitmap.height();
    const uchar* const bits = bitmap.constBits();
    const qsizetype bpl = bitmap.bytesPerLine();
    double lr[256], lg[256], lb[256];
    for (int v = 0; v < 256; ++v) {
        lr[v] = 0.3 * v;
        lg[v] = 0.59 * v;
        lb[v] = 0.11 * v;
    }
    std::atomic<long long> hist[256];
    for (auto& c : hist)
        c.store(0, std::memory_order_relaxed);
    RunRowPass(h, static_cast<long long>(w) * h, progress, [&, bits, bpl, w](int y0, int y1) {
        long long local[256] = {};
        for (int y = y0; y < y1; ++y) {
            const uint8_t* p = bits + y * bpl;
            if (byteOffset == kLuminance) {
                for (int x = 0; x < w; ++x, p += 3) {
                    const double v = lr[p[2]] + lg[p[1]] + lb[p[0]];
                    const int lum = RoundEven(v);
                    if (lum >= 0 && lum <= 255)
                        ++local[lum];
                }
            } else {
                for (int x = 0; x < w; ++x, p += 3)
                    ++local[p[byteOffset]];
            }
        }
        for (int i = 0; i < 256; ++i)
            if (local[i])
                hist[i].fetch_add(local[i], std::memory_order_relaxed);
    });
    Ends e{255, 0};
    for (int i = 0; i < 256; ++i)
        if (hist[i].load(std::memory_order_relaxed) > cut) {
            e.lo = i;
            break;
        }
    for (int i = 255; i >= 0; --i)
        if (hist[i].load(std::memory_order_relaxed) > cut) {
            e.hi = i;
            break;
        }
    return e;
}

void applyStep(QImage& bitmap, int byteOffset, const ByteTable& t, TGlowbench_Progress* progress)
{
    if (byteOffset == kLuminance)
        ApplyTables(bitmap, t, t, t, progress);
    else
        ApplyTableToByte(bitmap, byteOffset, t, progress);
}

} // namespace

int TGlowbench_ProcModule::StretchAmount(int lo)
{
    // At lo = 127 the divisor vanishes. We take the limit instead of failing: a weight of
    // 255 * 255 sends every value at least one step away from 127 to the end of its side, which
    // is what the neighbouring lo values (126, 128) all but do already.
    if (lo == 127)
        return 255 * 255;
    return std::abs(RoundEven(lo * 255.0 / (127 - lo)));
}

int TGlowbench_ProcModule::autoLevels(QImage& bitmap, int clip, int byteOffset)
{
    clip = ClampInt(clip, 0, 20);
    const long long cut = RoundEven(static_cast<double>(bitmap.width()) * bitmap.height() * clip / 25600.0);
    Ends e = measure(bitmap, byteOffset, cut, &m_progress);

    ByteTable t;
    for (int round = 0; round < 5 && std::abs(e.lo + e.hi - 255) > 5 && e.hi - e.lo > 20; ++round) {
        const int s = e.lo + e.hi;
        if (s < 256) {
            const int a = RoundEven((65025.0 - 255.0 * s) / (510 - s));
            for (int v = 0; v < 256; ++v)
                t[static_cast<size_t>(v)] = ClampByteInt(v + a * (255 - v) / 255);
        } else if (s > 256) {
            const int a = RoundEven((255.0 * s - 65025.0) / s);
            for (int v = 0; v < 256; ++v)
                t[static_cast<size_t>(v)] = ClampByteInt(v - a * v / 255);
        } else {
            break;   // 256 is balanced to within one; nothing moves
        }
        applyStep(bitmap, byteOffset, t, &m_progress);
        e = measure(bitmap, byteOffset, cut, &m_progress);
    }

    for (int round = 0; round < 5 && e.lo > 5; ++round) {
        const int a = StretchAmount(e.lo);
        for (int v = 0; v < 256; ++v) {
            const int d = std::abs(127 - v);
            t[static_cast<size_t>(v)] = v >= 128 ? ClampByteInt(v + a * d / 255) : ClampByteInt(v - a * d / 255);
        }
        applyStep(bitmap, byteOffset, t, &m_progress);
        e = measure(bitmap, byteOffset, cut, &m_progress);
    }
    return Done;
}

int TGlowbench_ProcModule::AutoExposure(QImage& bitmap, int clip)
{
    if (!Ensure24(bitmap))
        return NoPicture;
    return autoLevels(bitmap, clip, kLuminance);
}

int TGlowbench_ProcModule::AutoWhiteBalance(QImage& bitmap, int clip)
{
    if (!Ensure24(bitmap))
        return NoPicture;
    for (int byteOffset = 0; byteOffset < 3; ++byteOffset)   // blue, green, red
        autoLevels(bitmap, clip, byteOffset);
    return Done;
}

} // namespace kx::workshop
