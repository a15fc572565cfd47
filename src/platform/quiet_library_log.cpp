#include "platform/quiet_library_log.h"

#include <mutex>

namespace platform {
namespace {

struct QuietState {
    std::mutex lock;
    int holders = 0;
    int saved_level = 0;
};

// Never destroyed: a reader on another thread may still end after exit begins.
QuietState& state() {
    static QuietState* const shared = new QuietState;
    return *shared;
}

}  // namespace

QuietLibraryLog::QuietLibraryLog(int (*get_level)(), void (*set_level)(int), int quiet) : set_level_(set_level) {
    QuietState& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (s.holders++ == 0) {
        s.saved_level = get_level();
        set_level(quiet);
    }
}

QuietLibraryLog::~QuietLibraryLog() {
    QuietState& s = state();
    const std::lock_guard<std::mutex> hold(s.lock);
    if (--s.holders == 0) set_level_(s.saved_level);
}

}  // namespace platform
