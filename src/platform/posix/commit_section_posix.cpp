/*
 * Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, then holds a recursive mutex, for a
 * CommitSection's lifetime.
 */
#include <signal.h>

#include <mutex>

#include "platform/commit_section.h"

namespace platform {

std::recursive_mutex& commit_mutex();

struct CommitSection::Held {
    sigset_t before;
};

CommitSection::CommitSection() : held_(std::make_unique<Held>()) {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, signal_number);
    pthread_sigmask(SIG_BLOCK, &interrupts, &held_->before);
    commit_mutex().lock();
}

CommitSection::~CommitSection() {
    commit_mutex().unlock();
    // Restoring the saved mask, not unblocking, keeps the signals blocked when an inner section
    // ends.
    pthread_sigmask(SIG_SETMASK, &held_->before, nullptr);
}

}  // namespace platform
