#include "common/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zarnit {
namespace {

std::atomic<int> thread_limit{0};  // 0: as many as there are cores

int threads_for(int count) {
    int limit = thread_limit.load();
    int threads = limit > 0 ? limit : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(threads, 1, count);
}

}  // namespace

task_thread_limit::task_thread_limit(int threads)
    : previous_(thread_limit.exchange(std::max(threads, 1))) {}

task_thread_limit::~task_thread_limit() {
    thread_limit.store(previous_);
}

void run_tasks(int count, const std::function<void(int)>& task) {
    if (count <= 0) {
        return;
    }
    int threads = threads_for(count);
    if (threads == 1) {
        for (int i = 0; i < count; ++i) {
            task(i);
        }
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            try {
                task(i);
            } catch (...) {
                // Carried to the caller, which throws it on once every thread has ended.
                std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads already started, and this one, do all the tasks
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace zarnit
