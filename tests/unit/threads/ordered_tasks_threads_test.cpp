// The ordered tasks on threads: every task runs once, its result stands in
// its slot when the consumer is given it, no task runs before its slot is
// released, and a consumer that stops early leaves nothing running.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/ordered_tasks.h"

namespace {

TEST(OrderedTasksThreads, ResultsInOrderWithinTheSlots) {
    for (unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        constexpr std::size_t kCount = 3000, kSlots = 3;
        std::vector<std::size_t> slots(kSlots, ~std::size_t{0});
        std::vector<std::atomic<int>> runs(kCount);
        std::atomic<std::size_t> released{0};
        std::atomic<bool> early{false};
        platform::OrderedTasks tasks(kCount, kSlots, threads, [&](std::size_t index, std::size_t slot) {
            if (index >= released.load() + kSlots) early = true;
            ++runs[index];
            slots[slot] = index;
        });
        EXPECT_LE(tasks.threads(), threads);
        for (std::size_t index = 0; index < kCount; ++index) {
            tasks.wait(index);
            ASSERT_EQ(slots[index % kSlots], index);
            // The consumer holds two results, as a walk over two blocks does.
            if (index > 0) {
                released = index - 1;
                tasks.release_below(index - 1);
            }
        }
        for (const std::atomic<int>& count : runs) EXPECT_EQ(count.load(), 1);
        EXPECT_FALSE(early.load());
    }
}

TEST(OrderedTasksThreads, AConsumerThatStopsEarlyEndsTheWork) {
    std::atomic<std::size_t> ran{0};
    {
        platform::OrderedTasks tasks(1000000, 4, 4, [&](std::size_t, std::size_t) { ++ran; });
        tasks.wait(0);
        tasks.release_below(1);
    }
    // Only the tasks that had room ran: none waits for a consumer now gone.
    EXPECT_LE(ran.load(), 5u);
}

}  // namespace
