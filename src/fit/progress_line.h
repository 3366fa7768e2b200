#pragma once

#include <chrono>

namespace zarnit {

/// A one-line progress display on standard error that shows itself only once the work has
/// taken longer than a moment, so that quick runs stay quiet.
class progress_line {
public:
    progress_line();
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    /// Names the stage that starts now; shown when the run has become slow.
    void stage(const char* name);

private:
    std::chrono::steady_clock::time_point m_start;
    bool m_shown = false;
};

}  // namespace zarnit
