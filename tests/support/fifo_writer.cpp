/*
 * Forks a child that blocks opening a FIFO for writing, polls it, then kills and reaps it.
 */
#include "support/fifo_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testing_support {

FifoWriter::FifoWriter(const std::string& path, const std::string& data) {
    if (mkfifo(path.c_str(), 0600) != 0) return;
    child_ = fork();
    if (child_ != 0) return;
    const int fd = open(path.c_str(), O_WRONLY);
    // _exit keeps the child from running the parent's exit handlers and flushing its copied stdio
    // buffers.
    if (fd >= 0 && write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size())) _exit(0);
    _exit(1);
}

FifoWriter::~FifoWriter() {
    // With -1, kill would signal every process it may reach.
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
}

bool FifoWriter::still_waiting() {
    if (child_ <= 0) return false;
    // Time for a writer that a reader released to run into the closed pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return waitpid(child_, nullptr, WNOHANG) == 0;
}

void arm_watchdog(unsigned seconds) {
    // The default action ends the process, whatever handler was set before.
    signal(SIGALRM, SIG_DFL);
    alarm(seconds);
}

void disarm_watchdog() { alarm(0); }

}  // namespace testing_support
