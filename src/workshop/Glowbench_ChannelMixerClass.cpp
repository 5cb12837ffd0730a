#include "workshop/Glowbench_ChannelMixerClass.h"

#include "workshop/GlowbenchParallel.h"
#include "workshop/GlowbenchPixel.h"

#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace kx::workshop {

void TGlowbench_ChannelMixerClass::Reset()
{
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            weight[static_cast<size_t>(o)][static_cast<size_t>(i)] = static_cast<int16_t>(o == i ? 100 : 0);
}

int TGlowbench_ChannelMixerClass::MixValue(int r, int g, int b, int wr, int wg, int wb)
{
    const double v = r * wr / 100.0 + g * wg / 100.0 + b * wb / 100.0;
    return ClampRound(v, 0, 255);
}

namespace {

// The exact integer sum S = R wR + G wG + B wB decides every value, (S + 50) div 100, except a
// tie at .5 (S mod 100 = 50) strictly inside 0..255, where the floating-point sum of the three
// quotients, which may land either side of the half, has the last word.
inline uint8_t mixOne(int r, int g, int b, const int* w)
{
    const int s = r * w[0] + g * w[1] + b * w[2];
    if (s > 0 && s < 25550 && s % 100 == 50)
        return static_cast<uint8_t>(TGlowbench_ChannelMixerClass::MixValue(r, g, b, w[0], w[1], w[2]));
    const int d = s <= -50 ? 0 : (s + 50) / 100;
    return static_cast<uint8_t>(d > 255 ? 255 : d);
}

void mixPixels(uint8_t* p, int n, const int (*wt)[3])
{
    for (int x = 0; x < n; ++x, p += 3) {
        const int b = p[0], g = p[1], r = p[2];
        p[2] = mixOne(r, g, b, wt[0]);
        p[1] = mixOne(r, g, b, wt[1]);
        p[0] = mixOne(r, g, b, wt[2]);
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define KX_MIXER_AVX2 1

// Groups of eight pixels of one row that hold a tie: their original bytes (24 used of every 24,
// 4 more of slack at the end), where they start and which 16-bit lanes tied.
struct TieScratch {
    explicit TieScratch(int width)
        : bytes(24 * static_cast<size_t>(width / 8 + 1) + 8), at(static_cast<size_t>(width / 8 + 1)),
          bits(2 * static_cast<size_t>(width / 8 + 1))
    {
    }
    std::vector<uint8_t> bytes;
    std::vector<int> at;
    std::vector<unsigned> bits;
};

// Eight pixels at a time. S is clamped to -100..25600 first, which keeps every value and every
// tie, so S + 150 fits 15 bits and the division is a 16-bit high multiply and shift
// (41944 / 2^22 is exact below 43690).
__attribute__((target("avx2"))) int mixRowAvx2(uint8_t* const row, int n, const int (*wt)[3], const double* quotients,
                                               TieScratch& scratch)
{
    uint8_t* p = row;
    int found = 0;
    const __m256i takeBG = _mm256_setr_epi8(0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1,
                                            0, -1, 1, -1, 3, -1, 4, -1, 6, -1, 7, -1, 9, -1, 10, -1);
    const __m256i takeR = _mm256_setr_epi8(2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1,
                                           2, -1, -1, -1, 5, -1, -1, -1, 8, -1, -1, -1, 11, -1, -1, -1);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i sMin16 = _mm256_set1_epi16(-100);
    const __m256i sMax16 = _mm256_set1_epi16(25600);
    const __m256i bias16 = _mm256_set1_epi16(150);
    const __m256i magic16 = _mm256_set1_epi16(static_cast<short>(41944));
    const __m256i hundred16 = _mm256_set1_epi16(100);
    const __m256i one16 = _mm256_set1_epi16(1);
    const __m256i top16 = _mm256_set1_epi16(255);
    const __m256i zero = _mm256_setzero_si256();
    __m256i wbg[3], wr[3];
    for (int o = 0; o < 3; ++o) {
        // (b, g) and (r, 0) pairs of 16-bit lanes for madd
        wbg[o] = _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(static_cast<uint16_t>(wt[o][1])) << 16) |
                                                    static_cast<uint16_t>(wt[o][2])));
        wr[o] = _mm256_set1_epi32(static_cast<uint16_t>(wt[o][0]));
    }
    int x = 0;
    // each step reads 28 bytes for its 24
    for (; x + 10 <= n; x += 8, p += 24) {
        // the hardware prefetcher alone leaves this loop waiting on memory
        _mm_prefetch(reinterpret_cast<const char*>(p + 2048), _MM_HINT_T0);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12));
        const __m256i px = _mm256_set_m128i(c, a);
        const __m256i bg = _mm256_shuffle_epi8(px, takeBG); // b | g << 16
        const __m256i r = _mm256_shuffle_epi8(px, takeR);
        __m256i sums[3];
        for (int o = 0; o < 3; ++o)
            sums[o] = _mm256_add_epi32(_mm256_madd_epi16(bg, wbg[o]), _mm256_madd_epi16(r, wr[o]));
        // two outputs per register in 16-bit lanes; saturation keeps every value past the ends
        const __m256i packed[2] = {_mm256_packs_epi32(sums[0], sums[1]), _mm256_packs_epi32(sums[2], sums[2])};
        __m256i v[3];
        unsigned tieBits[2];
        for (int k = 0; k < 2; ++k) {
            const __m256i s16 = _mm256_min_epi16(_mm256_max_epi16(packed[k], sMin16), sMax16);
            const __m256i t = _mm256_add_epi16(s16, bias16);
            const __m256i d = _mm256_srli_epi16(_mm256_mulhi_epu16(t, magic16), 6);
            const __m256i tm = _mm256_cmpeq_epi16(t, _mm256_mullo_epi16(d, hundred16));
            const __m256i vv = _mm256_min_epi16(_mm256_max_epi16(_mm256_sub_epi16(d, one16), zero), top16);
            tieBits[k] = static_cast<unsigned>(_mm256_movemask_epi8(tm));
            v[2 * k] = _mm256_unpacklo_epi16(vv, zero);
            if (k == 0)
                v[1] = _mm256_unpackhi_epi16(vv, zero);
        }
        const __m256i out = _mm256_shuffle_epi8(
            _mm256_or_si256(v[2], _mm256_or_si256(_mm256_slli_epi32(v[1], 8), _mm256_slli_epi32(v[0], 16))), pack);
        // the group's bytes and tie bits go to the scratch lists every time, kept only if it tied:
        // no branch on a tie in this loop
        uint8_t* const keep = scratch.bytes.data() + 24 * static_cast<size_t>(found);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keep), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + 12), c);
        scratch.at[static_cast<size_t>(found)] = x;
        scratch.bits[2 * static_cast<size_t>(found)] = tieBits[0];
        scratch.bits[2 * static_cast<size_t>(found) + 1] = tieBits[1];
        found += (tieBits[0] | tieBits[1]) != 0;
        const __m128i lo = _mm256_castsi256_si128(out);
        const __m128i hi = _mm256_extracti128_si256(out, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lo);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 12), hi);
        _mm_storeu_si32(p + 20, _mm_srli_si128(hi, 8));
    }
    // each tied value from the quotients summed in double, like the one-value form
    // (16-bit lanes: per 128-bit half, words 0-3 one output, 4-7 the other)
    for (int i = 0; i < found; ++i) {
        uint8_t* const dst = row + 3 * static_cast<size_t>(scratch.at[static_cast<size_t>(i)]);
        const uint8_t* const keep = scratch.bytes.data() + 24 * static_cast<size_t>(i);
        for (int k = 0; k < 2; ++k) {
            for (unsigned m = scratch.bits[2 * static_cast<size_t>(i) + static_cast<size_t>(k)] & 0x55555555u; m;
                 m &= m - 1) {
                const int word = __builtin_ctz(m) / 2;
                const int lane = (word & 3) + (word >= 8 ? 4 : 0);
                const int o = 2 * k + ((word & 4) ? 1 : 0);
                if (o > 2)
                    continue;
                const uint8_t* px = keep + 3 * lane;
                const double* q = quotients + 768 * o;
                const double sum = (q[px[2]] + q[256 + px[1]]) + q[512 + px[0]];
                dst[3 * lane + 2 - o] = static_cast<uint8_t>(ClampRound(sum, 0, 255));
            }
        }
    }
    return x;
}
#endif

} // namespace

void TGlowbench_ChannelMixerClass::Apply(QImage& bitmap, TGlowbench_Progress* progress)
{
    if (!Ensure24(bitmap))
        return;
    int wt[3][3];
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            wt[o][i] = weight[static_cast<size_t>(o)][static_cast<size_t>(i)];

    const int w = bitmap.width();
    const int h = bitmap.height();
    uchar* const bits = bitmap.bits();
    const qsizetype bpl = bitmap.bytesPerLine();
    const int(*const wp)[3] = wt;
    // every quotient a tie can need: [output][input][value] = value * weight / 100.0
    std::vector<double> quotients(3 * 3 * 256);
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            for (int v = 0; v < 256; ++v)
                quotients[static_cast<size_t>((o * 3 + i) * 256 + v)] = v * wt[o][i] / 100.0;
    const double* const qp = quotients.data();
#ifdef KX_MIXER_AVX2
    const bool avx2 = __builtin_cpu_supports("avx2");
#else
    const bool avx2 = false;
#endif
    RunRowPass(h, static_cast<long long>(w) * h, progress, [=](int y0, int y1) {
#ifdef KX_MIXER_AVX2
        TieScratch scratch(avx2 ? w : 0);
#endif
        for (int y = y0; y < y1; ++y) {
            uint8_t* p = bits + y * bpl;
            int done = 0;
#ifdef KX_MIXER_AVX2
            if (avx2)
                done = mixRowAvx2(p, w, wp, qp, scratch);
#else
            (void)avx2;
#endif
            mixPixels(p + 3 * done, w - done, wp);
        }
    });
}

} // namespace kx::workshop
