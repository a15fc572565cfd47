#include "platform/ordered_tasks.h"

#include <algorithm>
#include <system_error>

namespace platform {
namespace {

// How long the consumer looks for a task's end before it sleeps: a little
// longer than a thread takes to read a block of a MiB from the page cache.
constexpr int kLooks = 4096;

inline void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

OrderedTasks::OrderedTasks(std::size_t count, std::size_t slots, unsigned threads, Task task)
    : count_(count), slots_(std::max<std::size_t>(slots, 1)), task_(std::move(task)),
      done_index_(new std::atomic<std::size_t>[slots_]) {
    for (std::size_t slot = 0; slot < slots_; ++slot) done_index_[slot].store(0, std::memory_order_relaxed);
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    try {
        threads_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // The threads that did start share the work; none at all leaves it
        // to the consumer.
    }
}

OrderedTasks::~OrderedTasks() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

unsigned OrderedTasks::spare_cores(unsigned most) {
    // Asked once: the C library reads it from the system's files each time.
    static const unsigned cores = std::thread::hardware_concurrency();
    return cores > 1 ? std::min(cores - 1, most) : 0;
}

void OrderedTasks::run_next(std::unique_lock<std::mutex>& lock) {
    const std::size_t index = next_++;
    lock.unlock();
    task_(index, index % slots_);
    done_index_[index % slots_].store(index + 1, std::memory_order_release);
    lock.lock();
    if (consumer_sleeps_) done_.notify_all();
}

void OrderedTasks::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        room_.wait(lock, [this] { return stopping_ || next_ >= count_ || next_ < released_ + slots_; });
        if (stopping_ || next_ >= count_) return;
        run_next(lock);
    }
}

void OrderedTasks::wait(std::size_t index) {
    if (has_run(index)) return;
    std::unique_lock<std::mutex> lock(mutex_);
    for (bool looked = false; !has_run(index);) {
        // A task the threads have not taken yet (they are busy, still
        // starting, or there are none) the consumer runs itself rather than
        // wait for them: the one it waits for, or a later one while the
        // threads finish that.
        if (next_ < count_ && next_ < released_ + slots_) {
            run_next(lock);
        } else if (!looked) {
            // Taken: it ends soon, most often before a sleep would.
            looked = true;
            lock.unlock();
            for (int look = 0; look < kLooks && !has_run(index); ++look) pause_briefly();
            lock.lock();
        } else {
            consumer_sleeps_ = true;
            done_.wait(lock);
            consumer_sleeps_ = false;
        }
    }
}

void OrderedTasks::release_below(std::size_t index) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (index <= released_) return;
        released_ = index;
    }
    room_.notify_all();
}

}  // namespace platform
