#include "interrupts.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/commit_section.h"
#include "platform/safe_output.h"

namespace cli {
namespace {

// What stops the other threads before the removal.
const int kParkSignal = SIGRTMIN;

struct Registry {
    std::recursive_mutex mutex;
    std::map<std::uint64_t, std::function<void()>> actions;
    std::uint64_t next_id = 0;
};

// Never destroyed: an interrupt may come while the process exits.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

std::atomic<int> parked_threads{0};

void park(int) {
    parked_threads.fetch_add(1);
    for (;;) pause();
}

// The process's threads other than this one, read with a buffer on the
// stack: a parked thread may hold the allocator's lock.
int other_threads(pid_t* tids, int room) {
    const int folder = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    int count = 0;
    alignas(8) char buffer[4096];
    for (long got; count < room && (got = syscall(SYS_getdents64, folder, buffer, sizeof buffer)) > 0;) {
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
            at += entry->d_reclen;
            const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid > 0 && tid != static_cast<pid_t>(syscall(SYS_gettid)) && count < room) tids[count++] = tid;
        }
    }
    close(folder);
    return count;
}

// Stops every other thread where it stands (a library's writer thread
// among them), so that no file is created or renamed once the removal has
// begun. A thread that does not stop within a moment is not waited for.
void park_other_threads() {
    struct sigaction action {};
    action.sa_handler = park;
    sigfillset(&action.sa_mask);
    if (sigaction(kParkSignal, &action, nullptr) != 0) return;
    pid_t tids[256];
    const int count = other_threads(tids, 256);
    int sent = 0;
    for (int i = 0; i < count; ++i)
        if (syscall(SYS_tgkill, getpid(), tids[i], kParkSignal) == 0) ++sent;
    for (int wait = 0; wait < 200 && parked_threads.load() < sent; ++wait) usleep(1000);
}

[[noreturn]] void end_by(int signal_number) {
    // Held from here on: nothing registers or unregisters any more, and no
    // set of files that a commit puts in place is left half put.
    registry().mutex.lock();
    platform::hold_commits();
    park_other_threads();
    for (auto& entry : registry().actions) entry.second();
    signal(signal_number, SIG_DFL);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);  // not reached: the default action ends the process
}

bool ignored(int signal_number) {
    struct sigaction current {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void watch_interrupts() {
    sigset_t watched;
    sigemptyset(&watched);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        if (!ignored(signal_number)) sigaddset(&watched, signal_number);
    registry();
    // Threads started from here on inherit the mask.
    if (pthread_sigmask(SIG_BLOCK, &watched, nullptr) != 0) return;
    std::thread([watched] {
        int signal_number = 0;
        while (sigwait(&watched, &signal_number) != 0) {
        }
        end_by(signal_number);
    }).detach();
}

OnInterrupt::OnInterrupt(std::function<void()> action) {
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    id_ = registry().next_id++;
    registry().actions.emplace(id_, std::move(action));
}

OnInterrupt::~OnInterrupt() {
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    registry().actions.erase(id_);
}

void OnInterrupt::without_interrupts(const std::function<void()>& step) {
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    step();
}

namespace {

std::vector<std::string> removed_on_interrupt(const std::vector<std::string>& outputs) {
    std::vector<std::string> names;
    for (const std::string& output : outputs) {
        const std::string temporary = platform::pending_output_name(output.c_str());
        if (temporary == output) continue;
        names.push_back(temporary);
        names.push_back(platform::pending_output_name(temporary.c_str()));
    }
    return names;
}

}  // namespace

OutputsOnInterrupt::OutputsOnInterrupt(const std::vector<std::string>& outputs)
    : removed_(removed_on_interrupt(outputs)), removal_([this] {
          for (const std::string& name : removed_) unlink(name.c_str());
      }) {}

}  // namespace cli
