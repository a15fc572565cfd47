// Numbered tasks run on a few threads ahead of one consumer that takes
// their results in order: reads of a file's blocks, the parsing of a log's
// stretches. Each task leaves its result in one of a fixed number of slots,
// which it keeps until the consumer releases it, so that memory stays the
// same however many tasks there are.
#ifndef CONVKIT_PLATFORM_ORDERED_TASKS_H
#define CONVKIT_PLATFORM_ORDERED_TASKS_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class OrderedTasks {
public:
    // Runs task(index, slot) for index 0 to count - 1, slot being index %
    // slots, on up to `threads` threads (fewer, or none, when the system
    // gives no more: the consumer then runs them itself). A task must not
    // throw.
    using Task = std::function<void(std::size_t index, std::size_t slot)>;
    OrderedTasks(std::size_t count, std::size_t slots, unsigned threads, Task task);
    // Waits for the tasks running and starts no other.
    ~OrderedTasks();
    OrderedTasks(const OrderedTasks&) = delete;
    OrderedTasks& operator=(const OrderedTasks&) = delete;

    // Returns once task `index` has run (running it here when no thread
    // has taken it yet); its slot holds its result until it is released.
    // `index` lies below the count, at or above every index released, and
    // less than `slots` above the lowest that is not.
    void wait(std::size_t index);
    // The consumer is done with the tasks below `index`: their slots may
    // take later tasks.
    void release_below(std::size_t index);

    // The threads that share the tasks with the consumer.
    std::size_t threads() const { return threads_.size(); }

    // How many threads besides the caller's are worth starting for work
    // that scales with the cores: up to `most`, none on one core.
    static unsigned spare_cores(unsigned most);

private:
    void work();
    // Runs the next task; the lock is held on entry and on return.
    void run_next(std::unique_lock<std::mutex>& lock);
    bool has_run(std::size_t index) const {
        return done_index_[index % slots_].load(std::memory_order_acquire) == index + 1;
    }

    const std::size_t count_, slots_;
    const Task task_;
    std::mutex mutex_;
    std::condition_variable room_;  // a slot was released, or the work stops
    std::condition_variable done_;  // a task has run
    // Per slot: 1 + the index of the task run there last, 0 for none. Set
    // outside the lock, so that a consumer that is just behind sees it
    // without waiting to be woken (waking a thread costs about what reading
    // a block does).
    std::unique_ptr<std::atomic<std::size_t>[]> done_index_;
    std::size_t next_ = 0;      // the first task no one has taken
    std::size_t released_ = 0;  // tasks below it are released
    bool stopping_ = false;
    bool consumer_sleeps_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace platform

#endif
