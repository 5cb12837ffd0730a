// One picture named n times into one output folder ("a_(001).jpg", "a_(002).jpg", ...), as a
// resize or convert run with "keep existing files" does it (and the file operation's "free name on
// collision", which asks the same helper): the free-name search of the program, against creating
// the same n names known in advance, which is the least any tool pays.
// Each round starts from a fresh folder holding only "a.jpg". A search that tested every taken
// name again grew with n * n; this one should stay a small factor above the floor at every n.
//   build/bench/filetools/bench_free_names [--benchmark_filter=...]
#include "common/base/Helpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void touch(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
}

// A fresh folder for every round, made while the clock is stopped.
class Rounds {
public:
    std::string Fresh(benchmark::State& state)
    {
        state.PauseTiming();
        const std::string folder = m_root.path().toStdString() + "/round" + std::to_string(m_round++);
        QDir().mkpath(QString::fromStdString(folder));
        touch(folder + "/a.jpg");
        state.ResumeTiming();
        return folder;
    }

private:
    QTemporaryDir m_root;
    int m_round = 0;
};

// The program's search: every name found is written before the next one is asked for.
void BM_FreeNameSearch(benchmark::State& state)
{
    const int n = int(state.range(0));
    Rounds rounds;
    for (auto _ : state) {
        const std::string wanted = rounds.Fresh(state) + "/a.jpg";
        for (int i = 0; i < n; ++i) {
            const std::string name = kx::base::UniqueFileName(wanted);
            touch(name);
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The floor: the same names, known in advance, created one after another.
void BM_KnownNames(benchmark::State& state)
{
    const int n = int(state.range(0));
    Rounds rounds;
    for (auto _ : state) {
        const std::string folder = rounds.Fresh(state);
        char number[16];
        for (int i = 1; i <= n; ++i) {
            std::snprintf(number, sizeof number, "%03d", i);
            touch(folder + "/a_(" + number + ").jpg");
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}

} // namespace

BENCHMARK(BM_FreeNameSearch)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KnownNames)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
