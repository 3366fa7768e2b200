#include "common/parallel_tasks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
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

// One call's tasks, handed out by index to whichever thread asks next.
struct task_list {
    int count = 0;
    const std::function<void(int)>* task = nullptr;
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;

    void work() {
        for (int i = next++; i < count; i = next++) {
            try {
                (*task)(i);
            } catch (...) {
                // Carried to the caller, which throws it on once every thread has ended.
                std::lock_guard<std::mutex> hold(failure_lock);
                if (!failure) {
                    failure = std::current_exception();
                }
            }
        }
    }
};

// Threads started once and kept for every later call: starting a thread costs its stack and
// its memory, which the system hands out page by page.
class worker_pool {
public:
    static worker_pool& instance() {
        static worker_pool pool;
        return pool;
    }

    /// Runs the list with up to `helpers` workers besides the calling thread; false, with
    /// nothing run, when the workers are busy with another call's list.
    bool run(task_list& list, int helpers) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (current_ != nullptr || workers_.empty()) {
                return false;
            }
            current_ = &list;
            slots_ = std::min(helpers, static_cast<int>(workers_.size()));
            ++generation_;
        }
        wake_.notify_all();
        list.work();
        std::unique_lock<std::mutex> hold(lock_);
        slots_ = 0;  // a worker that wakes only now finds nothing to join
        done_.wait(hold, [&] { return active_ == 0; });
        current_ = nullptr;
        return true;
    }

private:
    worker_pool() {
        int wanted = static_cast<int>(std::thread::hardware_concurrency()) - 1;
        for (int i = 0; i < wanted; ++i) {
            try {
                workers_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                break;  // the threads already started, and the caller, do the work
            }
        }
    }

    ~worker_pool() {
        {
            std::lock_guard<std::mutex> hold(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    void serve() {
        std::uint64_t seen = 0;
        for (;;) {
            task_list* list = nullptr;
            {
                std::unique_lock<std::mutex> hold(lock_);
                wake_.wait(hold, [&] { return stopping_ || generation_ != seen; });
                if (stopping_) {
                    return;
                }
                seen = generation_;
                if (slots_ == 0) {
                    continue;
                }
                --slots_;
                ++active_;
                list = current_;
            }
            list->work();
            std::lock_guard<std::mutex> hold(lock_);
            if (--active_ == 0) {
                done_.notify_all();
            }
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    task_list* current_ = nullptr;
    int slots_ = 0;
    int active_ = 0;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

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
    task_list list;
    list.count = count;
    list.task = &task;
    int threads = threads_for(count);
    // A call made while the workers serve another (another thread's, or from inside a
    // task) runs in its own thread alone.
    if (threads == 1 || !worker_pool::instance().run(list, threads - 1)) {
        list.work();
    }
    if (list.failure) {
        std::rethrow_exception(list.failure);
    }
}

}  // namespace zarnit
