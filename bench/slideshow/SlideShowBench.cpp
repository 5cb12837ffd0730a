// Transition steps at 1920 x 1080: one benchmark per effect family (its first effect), timing one
// step with the per-transition mask already built (as the player draws them), and the set-up of
// the transition (mask building) on its own.
#include "browse/slideshow/TransitionCatalogue.h"
#include "browse/slideshow/TransitionRenderer.h"

#include <QImage>
#include <benchmark/benchmark.h>
#include <map>

using namespace kx::slideshow;

namespace {

const QImage& Picture(int seed)
{
    static std::map<int, QImage> pictures;
    auto it = pictures.find(seed);
    if (it != pictures.end())
        return it->second;
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x + seed * 50) & 0xFF, (y * 2 + seed) & 0xFF, (x ^ y) & 0xFF);
    }
    return pictures.emplace(seed, img).first->second;
}

void Step(benchmark::State& state)
{
    const int effect = int(state.range(0));
    TTransitionRenderer r;
    r.Begin(Picture(0), Picture(1), effect);
    int step = 0;
    for (auto _ : state) {
        step = step % 19 + 1;
        benchmark::DoNotOptimize(r.Frame(step / 20.0).constBits());
    }
    state.SetLabel(FamilyName(EffectOf(effect).family));
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Begin(benchmark::State& state)
{
    const int effect = int(state.range(0));
    for (auto _ : state) {
        TTransitionRenderer r;
        r.Begin(Picture(0), Picture(1), effect);
        benchmark::DoNotOptimize(&r);
    }
    state.SetLabel(FamilyName(EffectOf(effect).family));
}

// The first number of each family.
void Families(benchmark::internal::Benchmark* b)
{
    EffectFamily last = EffectFamily::None;
    for (int n = 1; n <= kEffectCount; ++n)
        if (EffectOf(n).family != last) {
            last = EffectOf(n).family;
            b->Arg(n);
        }
}

} // namespace

BENCHMARK(Step)->Apply(Families)->Unit(benchmark::kMillisecond);
BENCHMARK(Begin)->Apply(Families)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
