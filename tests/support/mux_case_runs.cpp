/*
 * Reads a tab-separated case list, runs its cases on a set of threads and writes one result line
 * for each. Cases and outcomes are matched by index, so the order in which threads finish does not
 * show in the results.
 */
#include "support/mux_case_runs.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace testing_support {

std::vector<MuxCaseLine> read_mux_cases(const std::string& list) {
    std::vector<MuxCaseLine> cases;
    std::ifstream file(list);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        MuxCaseLine c;
        std::getline(fields, c.name, '\t');
        std::getline(fields, c.avi, '\t');
        std::getline(fields, c.ogg, '\t');
        std::getline(fields, c.out, '\t');
        // A missing or unreadable number leaves split_ms at 0.
        fields >> c.split_ms;
        cases.push_back(c);
    }
    return cases;
}

std::vector<MuxOutcome> run_mux_cases(const std::vector<MuxCaseLine>& cases, const std::string& label,
                                      const std::function<std::string(const std::string&)>& file_name,
                                      const CombineCall& combine, int threads) {
    // Sized up front, so each thread writes only to its own elements and the vector needs no lock.
    std::vector<MuxOutcome> outcomes(cases.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        // The atomic increment hands each index to one thread; an index past the end stops that
        // thread.
        for (std::size_t k; (k = next++) < cases.size();) {
            std::string out = cases[k].out;
            const std::size_t at = out.find('@');
            if (at != std::string::npos) out.replace(at, 1, label);
            const std::string avi = file_name(cases[k].avi), ogg = file_name(cases[k].ogg);
            out = file_name(out);
            // Names are made before the clock starts, so only the combine call is timed.
            const auto start = std::chrono::steady_clock::now();
            outcomes[k].result = combine(avi, ogg, out, cases[k].split_ms);
            outcomes[k].seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    };
    std::vector<std::thread> pool;
    // The calling thread works too, so 4 threads means 3 started here. Both callbacks must then
    // stand being called at the same time.
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& thread : pool) thread.join();
    return outcomes;
}

bool write_mux_results(const std::string& results, const std::vector<MuxCaseLine>& cases,
                       const std::vector<MuxOutcome>& outcomes) {
    std::ofstream file(results, std::ios::binary);
    for (std::size_t k = 0; k < cases.size(); ++k)
        file << cases[k].name << ' ' << outcomes[k].result << ' ' << outcomes[k].seconds << '\n';
    // Flushing brings out write errors still hidden by the buffer; a file that failed to open also
    // gives false.
    return static_cast<bool>(file.flush());
}

}  // namespace testing_support
