// Pixel-loop and codec timings. Pictures are generated here; a camera JPEG can be given with
// KX_BENCH_JPEG (compare_peers.sh does) for the resize pipeline.
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegScale.h"
#include "imaging/Resample.h"
#include "imaging/Transforms.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>

using namespace kx::imaging;

namespace {

// 6000 x 4000 (24 megapixels), smooth with some texture, like a photograph.
const Bitmap& bigBitmap()
{
    // Built once and shared by every benchmark below. A linear congruential step per pixel
    // supplies the noise n: the top four bits minus 8, so -8..7. Channel 0 is a sine across x,
    // channel 1 a cosine down y, and channel 2 a ramp that repeats every 10,240 of x + y. Each
    // value is clamped to 0..255. At x = 0, channel 0 is 128 + n.
    static const Bitmap b = [] {
        Bitmap bmp = makeBitmap(6000, 4000);
        uint32_t seed = 12345;
        for (int y = 0; y < bmp.height(); ++y) {
            uint8_t* p = bmp.scanLine(y);
            // p advances three bytes per pixel, matching the three channel writes.
            for (int x = 0; x < bmp.width(); ++x, p += 3) {
                seed = seed * 1664525u + 1013904223u;
                const int n = int(seed >> 28) - 8;
                p[0] = uint8_t(std::clamp(int(128 + 100 * std::sin(x * 0.003) + n), 0, 255));
                p[1] = uint8_t(std::clamp(int(128 + 90 * std::cos(y * 0.004) + n), 0, 255));
                p[2] = uint8_t(std::clamp(int((x + y) / 40 % 256 + n), 0, 255));
            }
        }
        return bmp;
    }();
    return b;
}

const QByteArray& bigJpeg()
{
    static const QByteArray bytes = [] {
        // A KX_BENCH_JPEG file that cannot be opened falls through to the generated picture,
        // encoded at quality 92. A file that opens but is empty is used as it is.
        if (const char* path = std::getenv("KX_BENCH_JPEG")) {
            QFile f(QString::fromLocal8Bit(path));
            if (f.open(QIODevice::ReadOnly))
                return f.readAll();
        }
        QByteArray out;
        EncodeOptions o;
        o.jpegQuality = 92;
        encodeBytes(bigBitmap(), QStringLiteral("jpg"), o, out);
        return out;
    }();
    return bytes;
}

void BM_Copy24MP(benchmark::State& state)
{
    const Bitmap& src = bigBitmap();
    for (auto _ : state) {
        Bitmap c = src.copy();
        benchmark::DoNotOptimize(c.constBits());
    }
}
BENCHMARK(BM_Copy24MP)->Unit(benchmark::kMillisecond);

void BM_Turn90_24MP(benchmark::State& state)
{
    const Bitmap& src = bigBitmap();
    for (auto _ : state) {
        Bitmap t = turned(src, Turn::Clockwise90);
        benchmark::DoNotOptimize(t.constBits());
    }
}
BENCHMARK(BM_Turn90_24MP)->Unit(benchmark::kMillisecond);

void BM_Turn270_24MP(benchmark::State& state)
{
    const Bitmap& src = bigBitmap();
    for (auto _ : state) {
        Bitmap t = turned(src, Turn::CounterClockwise90);
        benchmark::DoNotOptimize(t.constBits());
    }
}
BENCHMARK(BM_Turn270_24MP)->Unit(benchmark::kMillisecond);

// One thread: the CPU time of the walk itself, comparable with the copy on a busy machine.
void BM_Turn90_24MP_OneThread(benchmark::State& state)
{
    const Bitmap& src = bigBitmap();
    // Set back to 0 after the loop, so the single-thread setting does not carry over into the
    // benchmarks after this one.
    setPixelLoopThreads(1);
    for (auto _ : state) {
        Bitmap t = turned(src, Turn::Clockwise90);
        benchmark::DoNotOptimize(t.constBits());
    }
    setPixelLoopThreads(0);
}
BENCHMARK(BM_Turn90_24MP_OneThread)->Unit(benchmark::kMillisecond);

void BM_Lanczos3_3000x2000_To800_OneThread(benchmark::State& state)
{
    // The 3000 x 2000 source is made once and outside the loop, with filter None. The last
    // argument at the call below limits the Lanczos pass to the one thread in this benchmark's
    // name. 533 keeps the 3:2 shape: 2000 * 800 / 3000 = 533.3.
    static const Bitmap src = resampled(bigBitmap(), 3000, 2000, ResampleFilter::None);
    for (auto _ : state) {
        Bitmap r = resampled(src, 800, 533, ResampleFilter::Lanczos3, 1);
        benchmark::DoNotOptimize(r.constBits());
    }
}
BENCHMARK(BM_Lanczos3_3000x2000_To800_OneThread)->Unit(benchmark::kMillisecond);

void BM_Lanczos3_24MP_To800(benchmark::State& state)
{
    const Bitmap& src = bigBitmap();
    for (auto _ : state) {
        Bitmap r = resampled(src, 800, 533, ResampleFilter::Lanczos3);
        benchmark::DoNotOptimize(r.constBits());
    }
}
// UseRealTime reports wall-clock time, which is what a resample on several threads saves; the time
// of the main thread alone would hide that.
BENCHMARK(BM_Lanczos3_24MP_To800)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JpegDecode(benchmark::State& state)
{
    const QByteArray& jpg = bigJpeg();
    DecodeOptions o;
    // The argument becomes the JPEG decode scale, so the four runs decode at 1, 2, 4 and 8.
    o.jpegScale = int(state.range(0));
    for (auto _ : state) {
        DecodeResult r = decodeBytes(reinterpret_cast<const uint8_t*>(jpg.constData()), size_t(jpg.size()), o);
        benchmark::DoNotOptimize(r.bitmap.constBits());
    }
}
BENCHMARK(BM_JpegDecode)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The resize verb's pipeline on bytes in memory: shrink on load (2x the target), Lanczos3, encode.
void BM_ResizePipelineTo800(benchmark::State& state)
{
    const QByteArray& jpg = bigJpeg();
    const auto* d = reinterpret_cast<const uint8_t*>(jpg.constData());
    for (auto _ : state) {
        const ImageInfo info = probeBytes(d, size_t(jpg.size()));
        // th keeps the source's aspect at width 800. For the generated 6000 x 4000 picture, 800 *
        // 4000 / 6000 = 533.3, which rounds to 533.
        const int th = int(std::lround(800.0 * info.height / info.width));
        DecodeOptions o;
        // The shrink on load aims at twice the output, 1600 x 2*th, and Lanczos3 does the rest of
        // the way down to 800.
        o.jpegScale = jpegScaleForTarget(info.width, info.height, 1600, 2 * th);
        DecodeResult r = decodeBytes(d, size_t(jpg.size()), o);
        Bitmap small = resampled(r.bitmap, 800, th, ResampleFilter::Lanczos3);
        QByteArray out;
        encodeBytes(small, QStringLiteral("jpg"), {}, out);
        benchmark::DoNotOptimize(out.constData());
    }
}
BENCHMARK(BM_ResizePipelineTo800)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small picture behind 200,000 empty APP2 segments (800 KB of them): reading them must stay
// linear, whether the segments are kept for writing back (resize) or not (rotate). Target: well
// under a second per decode.
void BM_SegmentHeavyJpeg(benchmark::State& state)
{
    // The picture's first two bytes (the JPEG start marker) are kept. Then 200,000 APP2 markers
    // follow, each with length 2, a length that counts only itself, so no payload. That is 4 bytes
    // each, 800,000 in all, before the rest of the encoded picture.
    static const QByteArray bytes = [] {
        Bitmap picture = makeBitmap(64, 48);
        picture.fill(Qt::gray);
        QByteArray plain;
        encodeBytes(picture, QStringLiteral("jpg"), {}, plain);
        QByteArray out = plain.left(2);
        const QByteArray empty("\xFF\xE2\x00\x02", 4);
        out.reserve(plain.size() + 200000 * empty.size());
        for (int i = 0; i < 200000; ++i)
            out += empty;
        return out + plain.mid(2);
    }();
    DecodeOptions o;
    // Arg 0 decodes without keeping the markers and Arg 1 keeps them, the two cases the comment
    // above names.
    o.keepMarkers = state.range(0) != 0;
    for (auto _ : state) {
        DecodeResult r = decodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), o);
        // A decode that is not clean marks the run as failed, so the time of a failed decode is
        // never reported as a result.
        if (!r.clean())
            state.SkipWithError("the segment-heavy JPEG did not decode");
        benchmark::DoNotOptimize(r.bitmap.constBits());
    }
}
BENCHMARK(BM_SegmentHeavyJpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
