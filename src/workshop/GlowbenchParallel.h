#pragma once
#include <functional>

namespace kx::workshop {

class TGlowbench_Progress;

// Runs work(begin, end) over [0, count) in chunks on every core. `started(n)` is called on the
// calling thread, in ascending n, whenever items below n have begun; the last call is started(count).
// Each item must be independent of the others so the result does not depend on the split.
void ParallelChunks(int count, int chunk, long long workItems,
                    const std::function<void(int begin, int end)>& work,
                    const std::function<void(int startedUpTo)>& started);

// One per-row pass over a bitmap of `height` rows with the meter rule: reset, the row percentages in
// order on the calling thread, reset. `pixels` decides whether threads are worth starting.
void RunRowPass(int height, long long pixels, TGlowbench_Progress* progress,
                const std::function<void(int y0, int y1)>& work);

} // namespace kx::workshop
