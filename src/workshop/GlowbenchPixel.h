#pragma once
// Small arithmetic shared by every pixel pass of the workshop: rounding, clamping, the 8-bit
// fixed-point blend and access to the 24-bit bitmap.
#include <QImage>
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kx::workshop {

// Nearest integer with halves to even (the FPU's default mode). The value must fit in an int.
inline int RoundEven(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(x));
#else
    return static_cast<int>(std::lrint(x));
#endif
}

inline int RoundEvenF(float x)
{
#if defined(__SSE2__)
    return _mm_cvtss_si32(_mm_set_ss(x));
#else
    return static_cast<int>(std::lrintf(x));
#endif
}

inline int ClampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline uint8_t ClampByteInt(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// clamp(round(x)) to 0..255; NaN and infinities land on the nearer end (NaN on 0).
inline uint8_t ClampRoundByte(double x)
{
    if (!(x > 0.5))
        return 0;
    if (x >= 255.0)
        return 255;
    return static_cast<uint8_t>(RoundEven(x));
}

// round(x) limited to lo..hi, safe for any double.
inline int ClampRound(double x, int lo, int hi)
{
    if (!(x > lo))   // also NaN
        return lo;
    if (x >= hi)
        return hi;
    return ClampInt(RoundEven(x), lo, hi);
}

// a*b/255 rounded, in 8-bit fixed point.
inline int Mul255(int a, int b)
{
    const int t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Weight for a blend at opacity p % (p < 100): round(p/100 * 256).
inline int BlendWeight(int percent)
{
    return RoundEven(percent / 100.0 * 256.0);
}

// One step of v towards target at weight k (0..253); arithmetic shifts keep it symmetric.
inline int BlendToward(int v, int target, int k)
{
    const int t = (target - v) * k + 128;
    return v + ((t + (t >> 8)) >> 8);
}

// Turns any bitmap into the workshop's 24-bit layout; false for a null bitmap.
inline bool Ensure24(QImage& image)
{
    if (image.isNull())
        return false;
    if (image.format() != QImage::Format_BGR888)
        image.convertTo(QImage::Format_BGR888);
    return !image.isNull() && image.format() == QImage::Format_BGR888;
}

// Byte offset of channel c (0 red, 1 green, 2 blue) inside a pixel.
inline int ChannelByte(int channel) { return 2 - channel; }

} // namespace kx::workshop
