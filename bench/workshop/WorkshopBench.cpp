// Workshop engines on one 24-megapixel picture (6000 x 4000), each against copying that bitmap.
// Every iteration starts from the same pixels (restored outside the timed part), so passes whose
// speed depends on the content always see the same picture.
//
//   kx_workshop_bench                      run everything and print the ratio table
//   kx_workshop_bench --write-picture F    write the test picture to F (for the peer tools) and stop
#include "workshop/Glowbench_ChannelMixerClass.h"
#include "workshop/Glowbench_ColorBalanceClass.h"
#include "workshop/Glowbench_CurveClass.h"
#include "workshop/Glowbench_HueSaturationClass.h"
#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/Glowbench_ProcModule.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <random>
#include <string>

using namespace kx::workshop;

namespace {

// Shared by the picture, the Lab planes and the plane byte counts below: 6000 x 4000 = 24,000,000
// pixels, and in BGR888 each row is 18,000 bytes, a multiple of 4, so the bitmap is exactly
// 72,000,000 bytes with no row padding.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Smooth gradients, a few hard edges and some grain: close enough to a photograph for passes whose
// work depends on the pixel.
const QImage& picture()
{
    // Built on the first call only; the fixed seed gives the same pixels in every run, so the file
    // written by --write-picture is the picture that is timed.
    static const QImage img = [] {
        QImage p(kWidth, kHeight, QImage::Format_BGR888);
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> grain(-6, 6);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = p.scanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                // Tiles of 750 x 500 pixels (8 x 8 of them) whose index mod 3 shifts red by 40 and
                // green by 30, giving the hard edges; for example x = 800, y = 100 gives block (1
                // + 0) % 3 = 1.
                const int block = ((x / 750) + (y / 500)) % 3;
                const int r = (x * 255 / kWidth + block * 40) % 256;
                const int g = (y * 255 / kHeight + 30 * block) % 256;
                const int b = ((x + y) * 255 / (kWidth + kHeight) + 60) % 256;
                // Each channel draws its own grain value, three draws per pixel in this order;
                // reordering the draws gives a different picture.
                row[3 * x] = static_cast<uint8_t>(std::clamp(b + grain(rng), 0, 255));
                row[3 * x + 1] = static_cast<uint8_t>(std::clamp(g + grain(rng), 0, 255));
                row[3 * x + 2] = static_cast<uint8_t>(std::clamp(r + grain(rng), 0, 255));
            }
        }
        return p;
    }();
    return img;
}

// A separate deep copy that the passes change in place, so picture() stays untouched as the source
// for restore().
QImage& work()
{
    static QImage w = picture().copy();
    return w;
}

// One memcpy of picture()'s byte count overwrites the whole working bitmap, so work() must keep
// the size and format of picture().
void restore()
{
    QImage& w = work();
    std::memcpy(w.bits(), picture().constBits(), static_cast<size_t>(picture().sizeInBytes()));
}

// CPU time of the whole process (all threads): on a shared machine it says more than the clock.
double processCpuSeconds()
{
    // Summed over all threads of the process, so a pass spread over several threads shows more CPU
    // than wall time.
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

template <typename Fn>
void timed(benchmark::State& state, Fn fn, bool restoreFirst = true)
{
    // Summed over iterations here, then turned into a per-iteration average by kAvgIterations.
    double cpu = 0;
    for (auto _ : state) {
        // Restoring happens before either clock starts, so its cost is in neither figure; with
        // restoreFirst false each iteration would see the previous one's output.
        if (restoreFirst)
            restore();
        const double c0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        fn(work());
        const auto t1 = std::chrono::steady_clock::now();
        cpu += processCpuSeconds() - c0;
        // With UseManualTime only this span, the call to fn, is what the library reports as the
        // iteration's time.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        benchmark::ClobberMemory();
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    // Every pass is credited with the picture's byte count, so the throughput figures compare with
    // BM_Copy on the same basis.
    state.SetBytesProcessed(state.iterations() * picture().sizeInBytes());
}

void BM_Copy(benchmark::State& state)
{
    // The baseline the closing table divides by: one 72 MB memcpy into the existing buffer, with
    // no allocation.
    timed(state, [](QImage& w) { std::memcpy(w.bits(), picture().constBits(), static_cast<size_t>(picture().sizeInBytes())); });
}

void BM_CopyNewBitmap(benchmark::State& state)
{
    // Unlike BM_Copy this allocates a new 72 MB bitmap in every iteration; DoNotOptimize keeps the
    // copy from being dropped.
    timed(state, [](QImage&) {
        QImage c = picture().copy();
        benchmark::DoNotOptimize(c.constBits());
    });
}

void BM_Levels(benchmark::State& state)
{
    TGlowbench_LevelsClass lv;
    lv.SetLowInput(0, 12);
    lv.SetGamma(0, 1.3f);
    lv.SetHighInput(2, 240);
    timed(state, [&](QImage& w) { lv.Apply(w); });
}

void BM_Curves(benchmark::State& state)
{
    TGlowbench_CurveClass cv;
    cv.AddPoint(0, 73, 46);
    cv.AddPoint(0, 179, 213);
    cv.AddPoint(1, 89, 21);
    // Called once after the points are added and before any Apply, outside the timed loop.
    cv.Prepare();
    timed(state, [&](QImage& w) { cv.Apply(w); });
}

void BM_BrightnessContrast(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    timed(state, [&](QImage& w) { m.BrightnessContrastAll(w, 10, 30); });
}

void BM_ChannelMixer(benchmark::State& state)
{
    TGlowbench_ChannelMixerClass mx;
    mx.weight[1][0] = 6;
    mx.weight[2][1] = 12;
    mx.weight[0][2] = -15;
    timed(state, [&](QImage& w) { mx.Apply(w); });
}

void BM_ColorBalanceKeepLuminosity(benchmark::State& state)
{
    TGlowbench_ColorBalanceClass cb;
    cb.SetCyanRed(1, 30);
    cb.SetYellowBlue(2, -20);
    timed(state, [&](QImage& w) { cb.Apply(w); });
}

void BM_HueSaturation(benchmark::State& state)
{
    TGlowbench_HueSaturationClass hs;
    hs.hue[0] = 10;
    hs.saturation[0] = 20;
    hs.lightness[3] = -10;
    timed(state, [&](QImage& w) { hs.Apply(w); });
}

TGlowbench_LabPlanes& planes()
{
    // Allocated once at the picture's size and shared by every Lab benchmark; each one refills the
    // planes before relying on them.
    static TGlowbench_LabPlanes p = [] {
        TGlowbench_LabPlanes q;
        q.Allocate(kWidth, kHeight);
        return q;
    }();
    return p;
}

void BM_RgbToLab(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    timed(state, [&](QImage& w) { m.RgbToLab(w, planes()); });
}

void BM_BlurPlaneSigma2(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    // The conversion runs once, outside the loop, so only the blur is timed.
    m.RgbToLab(picture(), planes());
    for (auto _ : state) {
        // Every pass starts from the same L plane: 2 bytes x 24,000,000 = 48,000,000 bytes copied,
        // untimed.
        std::memcpy(planes().Blurred(), planes().L(), sizeof(int16_t) * kWidth * kHeight);
        const double c0 = processCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        m.BlurPlane(planes().Blurred(), kWidth, 2.0, kHeight);
        const auto t1 = std::chrono::steady_clock::now();
        // The first use of the counter creates it at zero; milliseconds are summed here, and the
        // assignment after the loop turns the sum into a per-iteration average.
        state.counters["cpu_ms"] += (processCpuSeconds() - c0) * 1000.0;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["cpu_ms"] = benchmark::Counter(state.counters["cpu_ms"], benchmark::Counter::kAvgIterations);
}

void BM_UnsharpLab(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    m.RgbToLab(picture(), planes());
    // The blurred plane is prepared once from the unaltered picture, so the timed part is
    // UnsharpLab alone on the restored bitmap.
    std::memcpy(planes().Blurred(), planes().L(), sizeof(int16_t) * kWidth * kHeight);
    m.BlurPlane(planes().Blurred(), kWidth, 2.0, kHeight);
    timed(state, [&](QImage& w) { m.UnsharpLab(w, planes(), 2, 100, planes().Blurred()); });
}

// What `adjust unsharp --radius 2` does between reading and writing the file.
void BM_SharpenPipeline(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    timed(state, [&](QImage& w) {
        // Here the conversion, copy and blur are all inside the timed call, each starting from the
        // bitmap just restored.
        m.RgbToLab(w, planes());
        std::memcpy(planes().Blurred(), planes().L(), sizeof(int16_t) * kWidth * kHeight);
        m.BlurPlane(planes().Blurred(), kWidth, 2.0, kHeight);
        m.UnsharpLab(w, planes(), 2, 100, planes().Blurred());
    });
}

void BM_AddSomeLight(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    timed(state, [&](QImage& w) { m.AddSomeLight(w, 100, 1, 60, 5); });
}

void BM_AutoExposure(benchmark::State& state)
{
    TGlowbench_ProcModule m;
    timed(state, [&](QImage& w) { m.AutoExposure(w, 5); });
}

// MinTime(0.5) and UseManualTime become part of each run's name, which Finalize looks up as
// "/min_time:0.500/manual_time"; changing this macro changes those names.
#define KX_BENCH(fn) BENCHMARK(fn)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(0.5)
KX_BENCH(BM_Copy);
KX_BENCH(BM_CopyNewBitmap);
KX_BENCH(BM_Levels);
KX_BENCH(BM_Curves);
KX_BENCH(BM_BrightnessContrast);
KX_BENCH(BM_ChannelMixer);
KX_BENCH(BM_ColorBalanceKeepLuminosity);
KX_BENCH(BM_HueSaturation);
KX_BENCH(BM_RgbToLab);
KX_BENCH(BM_BlurPlaneSigma2);
KX_BENCH(BM_UnsharpLab);
KX_BENCH(BM_SharpenPipeline);
KX_BENCH(BM_AddSomeLight);
KX_BENCH(BM_AutoExposure);

// Console output plus a closing table of each pass against the copy.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps, for each benchmark, the lowest adjusted real time among its iteration runs; aggregate
    // rows such as means are skipped.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                // with repetitions, the best run: the others lost time to their neighbours
                const double ms = r.GetAdjustedRealTime();
                const auto known = m_ms.find(r.benchmark_name());
                // An equal or slower repetition is skipped, so the CPU figure stored always comes
                // from the same run as the wall time.
                if (known != m_ms.end() && known->second <= ms)
                    continue;
                m_ms[r.benchmark_name()] = ms;
                const auto c = r.counters.find("cpu_ms");
                if (c != r.counters.end())
                    m_cpu[r.benchmark_name()] = c->second.value;
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // This literal must match the name KX_BENCH produces, or the two SHARPEN_PIPELINE lines
        // are silently left out.
        const auto sharpenRun = m_ms.find("BM_SharpenPipeline/min_time:0.500/manual_time");
        if (sharpenRun != m_ms.end()) {
            std::printf("SHARPEN_PIPELINE_MS=%.1f\n", sharpenRun->second);
            std::printf("SHARPEN_PIPELINE_CPU_MS=%.1f\n", m_cpu[sharpenRun->first]);
        }
        const auto copy = m_ms.find("BM_Copy/min_time:0.500/manual_time");
        // With BM_Copy filtered out or timed as zero there is nothing to divide by, so no table is
        // printed.
        if (copy == m_ms.end() || copy->second <= 0)
            return;
        const double copyCpu = m_cpu.count(copy->first) ? m_cpu[copy->first] : 0.0;
        std::printf("\n24-megapixel bitmap against copying it (BM_Copy = %.1f ms wall, %.1f ms CPU;\n"
                    "CPU = all threads of the process, the steadier figure on a busy machine):\n",
                    copy->second, copyCpu);
        for (const auto& [name, ms] : m_ms) {
            // Cuts the name at its first '/', so "BM_Levels/min_time:0.500/manual_time" prints as
            // "BM_Levels"; rows come in std::map order, alphabetical by name.
            const std::string shortName = name.substr(0, name.find('/'));
            const double cpu = m_cpu.count(name) ? m_cpu[name] : 0.0;
            // The CPU ratio prints as 0 when BM_Copy has no CPU figure, instead of dividing by
            // zero.
            std::printf("  %-32s %9.1f ms wall %6.2fx copy   %9.1f ms CPU %6.2fx copy\n", shortName.c_str(), ms,
                        ms / copy->second, cpu, copyCpu > 0 ? cpu / copyCpu : 0.0);
        }
    }

private:
    // Keyed by the full run name, including the suffixes the macro adds.
    std::map<std::string, double> m_ms;
    std::map<std::string, double> m_cpu;
};

} // namespace

int main(int argc, char** argv)
{
    // Only this exact three-argument form writes the picture; the null format lets Qt choose by
    // the file's suffix, quality is 95, and a failed save exits with 1 before any benchmark flag
    // is read.
    if (argc == 3 && std::strcmp(argv[1], "--write-picture") == 0)
        return picture().save(QString::fromLocal8Bit(argv[2]), nullptr, 95) ? 0 : 1;
    // Removes the library's own flags, such as filters and repetitions, from argc and argv before
    // the runs.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
