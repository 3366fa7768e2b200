/*
 * Formats printf-style text into strings. Each variadic function starts and ends its own argument
 * list, and append_vprintf measures the text, grows the string and formats in place. An empty sink
 * drops the line, though it is still formatted.
 */
#include "common/report.h"

#include <cstdarg>
#include <cstdio>

namespace zarnit {
namespace {

void append_vprintf(std::string& text, const char* format, std::va_list arguments) {
    // vsnprintf uses up the list it reads, so measuring takes a copy.
    std::va_list measuring;
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0) {
        return;
    }
    std::size_t start = text.size();
    // One byte more for the NUL: "ab" plus three characters grows to 6, then is cut to 5.
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(text.data() + start, static_cast<std::size_t>(length) + 1, format, arguments);
    text.resize(start + static_cast<std::size_t>(length));
}

}  // namespace

report_sink silent_report() {
    return [](const std::string&) {};
}

void report(const report_sink& sink, const char* format, ...) {
    std::string line;
    std::va_list arguments;
    va_start(arguments, format);
    append_vprintf(line, format, arguments);
    va_end(arguments);
    if (sink) {
        sink(line);
    }
}

std::string string_printf(const char* format, ...) {
    std::string text;
    std::va_list arguments;
    va_start(arguments, format);
    append_vprintf(text, format, arguments);
    va_end(arguments);
    return text;
}

void append_printf(std::string& text, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    append_vprintf(text, format, arguments);
    va_end(arguments);
}

}  // namespace zarnit
