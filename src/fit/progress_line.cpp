#include "fit/progress_line.h"

#include <cstdio>

namespace zarnit {
namespace {

constexpr std::chrono::milliseconds quiet_time{1000};

}  // namespace

progress_line::progress_line() : m_start(std::chrono::steady_clock::now()) {}

progress_line::~progress_line() {
    if (m_shown) {
        std::fprintf(stderr, "\n");
    }
}

void progress_line::stage(const char* name) {
    if (std::chrono::steady_clock::now() - m_start < quiet_time) {
        return;
    }
    std::fprintf(stderr, "\rzarnit-fit: %-20s", name);
    m_shown = true;
}

}  // namespace zarnit
