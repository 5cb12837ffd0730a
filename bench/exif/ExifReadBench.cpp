// In-memory EXIF reads of the corpus JPEGs' first 128 KiB (the segment heads and the EXIF segment).
#include "exif/ExifInfo.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Reads up to 128 KiB from the start of each .jpg in the corpus folder, skipping names that begin
// with "broken_". A shorter file is cut to the gcount bytes actually read. If the folder cannot be
// opened, ec takes the error and the list stays empty.
std::vector<std::vector<std::uint8_t>> loadHeads()
{
    std::vector<std::vector<std::uint8_t>> heads;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(KX_BENCH_CORPUS_DIR, ec)) {
        if (e.path().extension() != ".jpg" || e.path().filename().string().starts_with("broken_"))
            continue;
        std::ifstream f(e.path(), std::ios::binary);
        std::vector<std::uint8_t> b(128 * 1024);
        f.read(reinterpret_cast<char*>(b.data()), std::streamsize(b.size()));
        b.resize(std::size_t(f.gcount()));
        heads.push_back(std::move(b));
    }
    return heads;
}

// Loaded once, on first use, so the file reading falls outside the timed loops of both benchmarks.
const std::vector<std::vector<std::uint8_t>>& heads()
{
    static const auto h = loadHeads();
    return h;
}

void BM_FullRead(benchmark::State& state)
{
    kx::exif::CExifInfo x;
    std::size_t i = 0;
    // An empty corpus would make the modulo below divide by zero, so the run is marked skipped
    // instead.
    if (heads().empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    for (auto _ : state) {
        // The heads are taken in turn, and i wraps with the modulo: with three heads, the
        // iterations use 0, 1, 2, 0, ...
        x.ReadExifInfoFromMemory(heads()[i++ % heads().size()]);
        benchmark::DoNotOptimize(x.HasExif);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_FullRead);

void BM_ShotDate(benchmark::State& state)
{
    kx::exif::CExifInfo x;
    std::size_t i = 0;
    std::string shot;
    if (heads().empty()) {
        state.SkipWithError("corpus not found");
        return;
    }
    for (auto _ : state) {
        x.GetShotDateTimeFromMemory(heads()[i++ % heads().size()], true, shot, true);
        benchmark::DoNotOptimize(shot);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(BM_ShotDate);

} // namespace

BENCHMARK_MAIN();
