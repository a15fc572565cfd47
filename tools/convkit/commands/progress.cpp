#include "progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace cli {

namespace {

void show(const char* text, int length) {
    if (length > 0) (void)!write(STDERR_FILENO, text, static_cast<std::size_t>(length));
}

// The terminal's width, asked at every redraw so that a resized window is
// followed: the terminal's own, else $COLUMNS, else 80.
std::size_t terminal_columns() {
    struct winsize size {};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const long value = std::strtol(columns, nullptr, 10);
        if (value > 0 && value < 10000) return static_cast<std::size_t>(value);
    }
    return 80;
}

}  // namespace

namespace {

std::atomic<bool> progress_json{false};

}  // namespace

void set_progress_json(bool json) { progress_json.store(json); }

Progress::Progress(const char* label, bool quiet, std::int64_t total) : label_(label), json_(progress_json.load()) {
    total_.store(total);
    if (json_ && total > 0) step(0, total);
    if (json_ || quiet || isatty(STDERR_FILENO) != 1) return;
    // No share until a step tells the total.
    start([this] {
        const std::int64_t total = total_.load();
        return total > 0 ? static_cast<double>(done_.load()) / static_cast<double>(total) : -1.0;
    });
}

void Progress::step(std::int64_t done, std::int64_t total) {
    done_.store(done);
    total_.store(total);
    if (!json_) return;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    char total_text[32] = "null";
    if (total > 0) std::snprintf(total_text, sizeof total_text, "%lld", static_cast<long long>(total));
    // One write a line, so that a reader never sees half of one.
    char line[160];
    show(line, std::snprintf(line, sizeof line, "{\"done\": %lld, \"total\": %s, \"rate\": %.0f, \"elapsed\": %.3f}\n",
                             static_cast<long long>(done), total_text, rate, elapsed));
}

void Progress::start(std::function<double()> share_now) {
    // Before the first line is drawn: an interrupt that comes right after
    // it must find the line's wipe already there. The drawing thread is
    // stopped by the time the wipe runs, and the process ends right after.
    wipe_on_interrupt_ = std::make_unique<OnInterrupt>([this] { wipe(); });
    watcher_ = std::thread([this, share_now = std::move(share_now)] {
        // Drawn at least once, however soon the run ends: a busy machine may
        // start this thread only after a short run is over.
        do {
            const double known = share_now();
            if (known >= 0) {
                const double share = std::fmin(known, 1.0);
                // A line as wide as the terminal would wrap, and every redraw
                // then leaves one behind: at most its width less one column.
                // "LABEL [BAR] 100%" is the label and 8 columns beside the bar.
                const std::size_t room = terminal_columns() - 1, beside = label_.size() + 8;
                const std::size_t width = room > beside ? std::min<std::size_t>(room - beside, 30) : 0;
                char line[256];
                int length;
                if (width >= 5) {
                    const std::string bar(static_cast<std::size_t>(share * static_cast<double>(width)), '#');
                    length = std::snprintf(line, sizeof line, "\r%s [%-*s] %3.0f%%", label_.c_str(),
                                           static_cast<int>(width), bar.c_str(), share * 100);
                } else {
                    length = std::snprintf(line, sizeof line, "\r%3.0f%%", share * 100);
                }
                drawn_ = std::max(drawn_.load(), length - 1);
                show(line, length);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } while (!finished_.load());
    });
}

Progress::~Progress() {
    if (!watcher_.joinable()) return;
    wipe_on_interrupt_.reset();
    finished_ = true;
    watcher_.join();
    if (!json_) wipe();
}

void Progress::wipe() {
    char blank[256];
    show(blank, std::snprintf(blank, sizeof blank, "\r%*s\r", drawn_.load(), ""));
}

std::int64_t size_or_zero(const std::string& name) {
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace cli
