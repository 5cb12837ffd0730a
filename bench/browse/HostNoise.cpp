// The machine's own timing noise, measured the way bench_browse measures the program, so that
// its maxima can be told apart from the program's work:
//  1. an idle 5 ms heartbeat (sleep, wake, sleep) for two seconds: the longest gap;
//  2. a fixed piece of work that takes about 4 ms (a step of the browser), repeated 100 times
//     with 30 ms pauses between as the benchmark pauses between steps: median, 95th percentile,
//     maximum and how many took over 20 ms.
// Nothing of the program runs here; on a quiet machine both come out near their nominal values.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Integer work the compiler cannot drop.
unsigned long work(unsigned long iterations)
{
    volatile unsigned long sum = 0;
    for (unsigned long i = 0; i < iterations; ++i)
        sum = sum + i * i;
    return sum;
}

} // namespace

int main()
{
    double longestGap = 0;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    while (msSince(start) < 2000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const Clock::time_point now = Clock::now();
        longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }

    // Calibrated on the fastest of a few tries, so a disturbed try does not shrink the work.
    double best = 1e9;
    const unsigned long probe = 2000000;
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point t = Clock::now();
        work(probe);
        best = std::min(best, msSince(t));
    }
    const unsigned long iterations = (unsigned long)(probe * 4.0 / std::max(best, 1e-3));
    std::vector<double> runs;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const Clock::time_point t = Clock::now();
        work(iterations);
        runs.push_back(msSince(t));
    }
    std::sort(runs.begin(), runs.end());
    const long over = std::count_if(runs.begin(), runs.end(), [](double ms) { return ms > 20; });
    std::printf("machine noise: idle 5 ms heartbeat for 2 s, longest gap %.1f ms\n", longestGap);
    std::printf("machine noise: fixed 4 ms of work, 100 times: median %.2f ms, 95%% %.2f ms, max %.2f ms, %ld over 20 ms\n",
                runs[runs.size() / 2], runs[runs.size() * 95 / 100], runs.back(), over);
    return 0;
}
