/*
 * Checks that run_tasks calls its function once for each index and returns only when all calls
 * have ended, even if one throws. The tests count calls in atomics, because tasks may run on
 * several threads at once, and read the counts after the call has returned. Calls made from inside
 * tasks and from a second thread are covered as well.
 */
#include "common/parallel_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zarnit {
namespace {

TEST(RunTasks, RunsEveryTaskOnceWhateverTheThreadCount) {
    for (int threads : {1, 2, 5}) {
        task_thread_limit limit(threads);
        // The vector is built by size because atomics can be neither copied nor moved; its
        // counters start at zero.
        std::vector<std::atomic<int>> runs(37);
        run_tasks(static_cast<int>(runs.size()), [&](int i) { ++runs[i]; });
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].load(), 1) << "task " << i << ", " << threads << " threads";
        }
    }
}

TEST(RunTasks, ThrowsATasksFailureOnceAllHaveEnded) {
    task_thread_limit limit(3);
    std::atomic<int> finished{0};
    EXPECT_THROW(run_tasks(20,
                           [&](int i) {
                               if (i == 4) {
                                   throw std::runtime_error("task 4 failed");
                               }
                               ++finished;
                           }),
                 std::runtime_error);
    // The failing task throws before it counts, so 20 tasks leave 19, including those with a
    // higher index than 4.
    EXPECT_EQ(finished.load(), 19);
}

TEST(RunTasks, RunsTasksOfCallsMadeFromTasksAndFromOtherThreads) {
    task_thread_limit limit(4);
    std::vector<std::atomic<int>> runs(8 * 8);
    auto nested = [&](int outer) {
        // Each pair has its own slot: outer 5 and inner 3 count in slot 43 of 64.
        run_tasks(8, [&](int inner) { ++runs[outer * 8 + inner]; });
    };
    std::thread other([&] { run_tasks(4, nested); });
    run_tasks(4, [&](int i) { nested(i + 4); });
    // The join must come before the counts are read, as the other thread fills the first 32 slots.
    other.join();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].load(), 1) << "task " << i;
    }
}

}  // namespace
}  // namespace zarnit
