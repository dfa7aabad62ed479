#pragma once

// The median time of a piece of work, as the benchmarks report it.

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The median of runs of the work, in seconds.
template <typename Work>
double MedianSeconds(int runs, Work work)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> seconds;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

}  // namespace bench
