#include "progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>


namespace cli {

namespace {

void show(const char* text, int length) {
    if (length > 0) (void)!write(STDERR_FILENO, text, static_cast<std::size_t>(length));
}

}  // namespace

Progress::Progress(const char* label, bool quiet, std::int64_t total, std::function<std::int64_t()> written)
    : label_(label) {
    if (quiet || isatty(STDERR_FILENO) != 1 || total <= 0) return;
    watcher_ = std::thread([this, total, written = std::move(written)] {
        while (!done_.load()) {
            const double share = std::fmin(static_cast<double>(written()) / static_cast<double>(total), 1.0);
            const std::string bar(static_cast<std::size_t>(share * 30), '#');
            char line[256];
            show(line,
                 std::snprintf(line, sizeof line, "\r%s [%-30s] %3.0f%%", label_.c_str(), bar.c_str(), share * 100));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    // The drawing thread is stopped by then, and the process ends right after.
    wipe_on_interrupt_ = std::make_unique<OnInterrupt>([this] { wipe(); });
}

Progress::~Progress() {
    if (!watcher_.joinable()) return;
    wipe_on_interrupt_.reset();
    done_ = true;
    watcher_.join();
    wipe();
}

void Progress::wipe() {
    char blank[256];
    show(blank, std::snprintf(blank, sizeof blank, "\r%*s\r", static_cast<int>(label_.size()) + 38, ""));
}

std::int64_t size_or_zero(const std::string& name) {
    std::error_code error;
    const auto size = std::filesystem::file_size(name, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace cli
