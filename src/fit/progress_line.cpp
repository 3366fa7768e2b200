#include "fit/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace zarnit {
namespace {

constexpr double quiet_seconds = 1.0;

}  // namespace

// Carriage returns and partial lines have no place in a log or a pipe.
progress_line::progress_line()
    : m_start(std::clock()), m_on_terminal(::isatty(STDERR_FILENO) == 1) {}

progress_line::~progress_line() {
    if (m_shown) {
        std::fprintf(stderr, "\n");
    }
}

void progress_line::stage(const char* name) {
    if (!m_on_terminal ||
        static_cast<double>(std::clock() - m_start) / CLOCKS_PER_SEC < quiet_seconds) {
        return;
    }
    std::fprintf(stderr, "\rzarnit-fit: %-20s", name);
    m_shown = true;
}

}  // namespace zarnit
