// While a library call blocks the tool, a line on a terminal's stderr
// showing how far it has come; with --progress=json, one JSON line on
// stderr for each of its steps instead, for a program that drives the tool.
#ifndef CONVKIT_TOOL_PROGRESS_H
#define CONVKIT_TOOL_PROGRESS_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "interrupts.h"

namespace cli {

// Whether --progress=json was given: set once by main, before any command runs.
void set_progress_json(bool json);

class Progress {
public:
    // From construction to destruction, the line after `label` ("cutting")
    // on the tool's stderr, redrawn five times a second with the share of
    // the last step(). Nothing is shown for a quiet run or when that is no
    // terminal; the line is wiped at the end. With --progress=json, quiet or
    // not, each step() writes {"done": D, "total": T, "rate": R, "elapsed":
    // E} instead: bytes done and in all (null when not known), bytes a
    // second so far, and seconds since the call began.
    // With a `total` known before the call (a mux's inputs' bytes), the
    // line shows 0 % from the start, and --progress=json begins with a
    // step of 0 out of it.
    Progress(const char* label, bool quiet, std::int64_t total = 0);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A step of the call: `done` out of `total` (0 when not known). Cheap,
    // for the library's progress callback.
    void step(std::int64_t done, std::int64_t total);

private:
    void start(std::function<double()> share);
    void wipe();

    std::string label_;
    bool json_ = false;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> done_{0}, total_{0};
    std::atomic<bool> finished_{false};
    std::atomic<int> drawn_{0};  // the widest line drawn, which a wipe blanks
    std::thread watcher_;
    std::unique_ptr<OnInterrupt> wipe_on_interrupt_;
};

// The size of a file, 0 when there is none.
std::int64_t size_or_zero(const std::string& name);

}  // namespace cli

#endif
