/*
 * Swaps descriptor 2 for a temporary file, then restores it and returns the file's text.
 */
#include "support/message_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace testing_support {

Descriptor2Watch::Descriptor2Watch() {
    // Text buffered earlier must not land in the capture.
    std::fflush(stderr);
    char name[] = "/tmp/convkit-fd2-XXXXXX";
    file_ = mkstemp(name);
    if (file_ < 0) std::abort();
    unlink(name);
    saved_ = dup(STDERR_FILENO);
    if (saved_ < 0 || dup2(file_, STDERR_FILENO) < 0) std::abort();
}

Descriptor2Watch::~Descriptor2Watch() { written(); }

std::string Descriptor2Watch::written() {
    // Already restored, so a repeat call closes nothing twice.
    if (saved_ < 0) return {};
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::string text;
    char buffer[4096];
    ssize_t got;
    // The offset shared through dup2 stands past the written text, hence pread from 0.
    for (off_t at = 0; (got = pread(file_, buffer, sizeof buffer, at)) > 0; at += got) text.append(buffer, static_cast<std::size_t>(got));
    close(file_);
    return text;
}

}  // namespace testing_support
