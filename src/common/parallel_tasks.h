#pragma once

#include <functional>

namespace zarnit {

/// Runs `task(0)` to `task(count - 1)`, each once, on as many threads as the machine has
/// cores (the calling thread among them), and returns when all are done. Tasks of one call
/// must not touch what another of them writes: then the outcome does not depend on how many
/// threads ran them. An exception thrown by a task is thrown on here, after all have ended.
void run_tasks(int count, const std::function<void(int)>& task);

/// While it lives, `run_tasks` uses at most `threads` threads (at least one), however many
/// cores there are: results can be compared across thread counts.
class task_thread_limit {
public:
    explicit task_thread_limit(int threads);
    ~task_thread_limit();
    task_thread_limit(const task_thread_limit&) = delete;
    task_thread_limit& operator=(const task_thread_limit&) = delete;

private:
    int previous_;
};

}  // namespace zarnit
