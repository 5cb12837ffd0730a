/*
 * Splits a range into fixed-size chunks handed out through one atomic counter, shared by the
 * calling thread and up to fifteen extra threads. Only the calling thread calls started, so
 * progress never comes from a worker. It joins every worker before the final started(count).
 * RunRowPass sizes chunks to about 64K pixels and brackets the pass with progress resets.
 */
#include "workshop/GlowbenchParallel.h"

#include "workshop/Glowbench_Progress.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace kx::workshop {

namespace {

// Below this much work a thread start costs more than it saves.
constexpr long long kMinParallelWork = 1 << 16;

int workerCount()
{
    const unsigned n = std::thread::hardware_concurrency();
    // Zero means the count is unknown, so one worker is used; more than 16 is capped.
    return n == 0 ? 1 : static_cast<int>(std::min(n, 16u));
}

} // namespace

void ParallelChunks(int count, int chunk, long long workItems,
                    const std::function<void(int, int)>& work,
                    const std::function<void(int)>& started)
{
    if (count <= 0)
        return;
    chunk = std::max(1, chunk);
    std::atomic<int> next{0};
    auto worker = [&]() {
        for (;;) {
            // Relaxed order suffices: the counter only hands out disjoint starts, and join orders
            // the workers' writes before return.
            const int b = next.fetch_add(chunk, std::memory_order_relaxed);
            if (b >= count)
                break;
            work(b, std::min(count, b + chunk));
        }
    };

    std::vector<std::thread> threads;
    const int workers = workItems >= kMinParallelWork ? workerCount() : 1;
    // No thread is started when the whole range fits in one chunk.
    for (int i = 1; i < workers && count > chunk; ++i) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break;   // fewer threads only make it slower, never different
        }
    }

    for (;;) {
        const int b = next.fetch_add(chunk, std::memory_order_relaxed);
        if (b >= count)
            break;
        if (started)
            started(std::min(count, std::max(b + chunk, next.load(std::memory_order_relaxed))));
        work(b, std::min(count, b + chunk));
    }
    for (std::thread& t : threads)
        t.join();
    if (started)
        started(count);
}

void RunRowPass(int height, long long pixels, TGlowbench_Progress* progress,
                const std::function<void(int, int)>& work)
{
    if (progress)
        progress->ResetProgress();
    int reported = 0;
    std::function<void(int)> started;
    if (progress) {
        started = [&](int upTo) {
            for (; reported < upTo; ++reported)
                progress->RowStarted(reported, height);
        };
    }
    // For a 1000 × 500 bitmap, rowWidth is 1000 and chunk is 65536 / 1000 = 65 rows.
    const int rowWidth = height > 0 ? static_cast<int>(std::max<long long>(1, pixels / height)) : 1;
    // Chunks of about 64K pixels keep both cores busy to the end without much bookkeeping.
    const int chunk = std::max(1, (1 << 16) / rowWidth);
    ParallelChunks(height, chunk, pixels, work, started);
    if (progress)
        progress->ResetProgress();
}

} // namespace kx::workshop
