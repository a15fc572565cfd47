/*
 * Times work inside this process on the steady clock. median_seconds wraps its callable as a
 * single piece of work that reports success, median_seconds_in_turn gathers one list of times per
 * piece, and median reduces each list to a figure.
 */
#include "timing.h"

#include <algorithm>
#include <chrono>

namespace bench {

// Sorts its own copy. For 4, 1, 3, 2 the middle pair is 2 and 3, giving 2.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::vector<double> median_seconds_in_turn(const std::vector<TimedWork>& works, int repeats) {
    std::vector<std::vector<double>> seconds(works.size());
    for (int run = 0; run < repeats; ++run)
        for (std::size_t w = 0; w < works.size(); ++w) {
            // An empty clear is skipped; it runs before the clock starts.
            if (works[w].clear) works[w].clear();
            const auto start = std::chrono::steady_clock::now();
            if (!works[w].run()) return {};
            seconds[w].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    std::vector<double> medians;
    for (auto& each : seconds) medians.push_back(median(std::move(each)));
    return medians;
}

double median_seconds(const std::function<void()>& run, int repeats) {
    const auto seconds = median_seconds_in_turn({{nullptr, [&] {
                                                      run();
                                                      return true;
                                                  }}},
                                                repeats);
    // One piece of work that cannot report failure always yields one entry.
    return seconds.front();
}

}  // namespace bench
