#include "library_messages.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

// The sanitizer runtimes' own, present only in a sanitizer build.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace cli {

int tool_stderr() {
    // Taken before any call's capture begins: LibraryMessages asks first.
    static const int descriptor = [] {
        const int copy = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        // A sanitizer's report ends the process, often amid a library call,
        // while descriptor 2 leads to the capture that nobody reads then:
        // the reports go to the tool's own stderr instead.
        if (copy >= 0 && __sanitizer_set_report_fd != nullptr)
            __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(copy)));
        return copy >= 0 ? copy : STDERR_FILENO;
    }();
    return descriptor;
}

LibraryMessages::LibraryMessages(Report& report) : report_(report) {
    tool_stderr();
    std::fflush(stderr);
    capture_ = std::tmpfile();
    if (capture_ != nullptr && dup2(fileno(capture_), STDERR_FILENO) < 0) {
        std::fclose(capture_);
        capture_ = nullptr;
    }
}

LibraryMessages::~LibraryMessages() {
    if (capture_ == nullptr) return;
    std::fflush(stderr);
    dup2(tool_stderr(), STDERR_FILENO);
    std::string text;
    std::rewind(capture_);
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, capture_)) > 0;) text.append(buffer, got);
    std::fclose(capture_);
    report_.add_library_messages(text);
}

}  // namespace cli
