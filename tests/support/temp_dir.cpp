/*
 * Makes a folder whose name joins a steady clock stamp with a counter shared by the process's
 * instances, and deletes it again.
 */
#include "support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <system_error>

namespace testing_support {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
        path_ = std::filesystem::temp_directory_path() /
                ("convkit-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
        std::error_code error;
        // False without an error means the name already exists, so the loop goes on with the next
        // counter value.
        if (std::filesystem::create_directory(path_, error)) return;
        if (error) throw std::filesystem::filesystem_error("temp dir", path_, error);
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return (path_ / name).string(); }

}  // namespace testing_support
