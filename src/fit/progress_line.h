#pragma once

#include <ctime>

namespace zarnit {

/// A one-line progress display on standard error that shows itself only when standard error
/// is a terminal and once the work has taken more than a second of processor time, so that
/// quick runs stay quiet however busy the machine is.
class progress_line {
public:
    progress_line();
    ~progress_line();
    progress_line(const progress_line&) = delete;
    progress_line& operator=(const progress_line&) = delete;

    /// Names the stage that starts now; shown when the run has become slow.
    void stage(const char* name);

private:
    std::clock_t m_start;
    bool m_on_terminal;
    bool m_shown = false;
};

}  // namespace zarnit
