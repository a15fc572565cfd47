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

#include "convkit/convkit_api.h"

namespace cli {
namespace {

// What stops the other threads before the removal.
const int kParkSignal = SIGRTMIN;

struct LibraryCall {
    convkit_context* ctx;
    const std::atomic<bool>* returned;
};

struct Registry {
    std::recursive_mutex mutex;
    std::map<std::uint64_t, std::function<void()>> actions;
    std::map<std::uint64_t, LibraryCall> calls;
    std::uint64_t next_id = 0;
};

// Never destroyed: an interrupt may come while the process exits.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

// How long an interrupt waits for the cancelled calls: a call checks for a
// cancel at every step of its reading and writing, far more often than this.
constexpr int kCancelWaitMilliseconds = 2000;

// What wakes a thread from a system call that would wait for ever (opening
// a pipe that no one opens, writing to one that no one reads): its handler
// does nothing and does not restart the call, which then fails with EINTR,
// so that the library call fails, removes what it began and returns.
const int kWakeSignal = SIGRTMIN + 1;

void wake(int) {}

int other_threads(pid_t* tids, int room);

void wake_other_threads() {
    pid_t tids[256];
    const int count = other_threads(tids, 256);
    for (int i = 0; i < count; ++i) syscall(SYS_tgkill, getpid(), tids[i], kWakeSignal);
}

// Cancels every call under way and waits until each has returned, or for
// kCancelWaitMilliseconds at most, waking the threads from waiting system
// calls now and then (a write to a full pipe that is woken after a part of
// it was written is made again for the rest, and waits again). Called with
// the registry held, so the calls' flags stay there.
void cancel_library_calls() {
    if (registry().calls.empty()) return;
    for (auto& entry : registry().calls) convkit_cancel(entry.second.ctx);
    struct sigaction action {};
    action.sa_handler = wake;  // no SA_RESTART
    sigemptyset(&action.sa_mask);
    const bool can_wake = sigaction(kWakeSignal, &action, nullptr) == 0;
    for (int wait = 0; wait < kCancelWaitMilliseconds; ++wait) {
        bool all_returned = true;
        for (auto& entry : registry().calls) all_returned = all_returned && entry.second.returned->load();
        if (all_returned) return;
        if (can_wake && wait % 20 == 10) wake_other_threads();
        usleep(1000);
    }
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
    // Held from here on: nothing registers or unregisters any more.
    registry().mutex.lock();
    // Every file the tool writes is written by a library call, which a
    // cancel stops with every file as it was, or which, putting a set of
    // outputs in place together, first finishes that and returns: no set
    // is left half put once the calls have returned.
    cancel_library_calls();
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

CancelOnInterrupt::CancelOnInterrupt(convkit_context* ctx) {
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    id_ = registry().next_id++;
    registry().calls.emplace(id_, LibraryCall{ctx, &returned_});
}

CancelOnInterrupt::~CancelOnInterrupt() {
    // Told first, without the registry: an interrupt holds it while it waits.
    returned_.store(true);
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    registry().calls.erase(id_);
}

void OnInterrupt::without_interrupts(const std::function<void()>& step) {
    std::lock_guard<std::recursive_mutex> lock(registry().mutex);
    step();
}

}  // namespace cli
