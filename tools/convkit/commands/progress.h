// While a library call blocks the tool, a line on a terminal's stderr
// showing how far its outputs have grown against the inputs' size.
#ifndef CONVKIT_TOOL_PROGRESS_H
#define CONVKIT_TOOL_PROGRESS_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "interrupts.h"

namespace cli {

class Progress {
public:
    // From construction to destruction, `written` is asked five times a
    // second for the bytes written so far, shown as a share of `total`
    // after `label` ("cutting") on the tool's stderr. Nothing
    // is shown for a quiet run, when that is no terminal or when `total` is
    // not positive; the line is wiped at the end.
    Progress(const char* label, bool quiet, std::int64_t total, std::function<std::int64_t()> written);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

private:
    void wipe();

    std::string label_;
    std::atomic<bool> done_{false};
    std::atomic<int> drawn_{0};  // the widest line drawn, which a wipe blanks
    std::thread watcher_;
    std::unique_ptr<OnInterrupt> wipe_on_interrupt_;
};

// The size of a file, 0 when there is none.
std::int64_t size_or_zero(const std::string& name);

}  // namespace cli

#endif
