#pragma once

#include <functional>
#include <string>

namespace zarnit {

/// Where a conversion sends its progress and diagnostic lines ("bgcolor: 6\n", ...), each
/// whole and with its newline, in the order they arise. zarnit prints them on standard
/// output; other callers may keep or drop them.
using report_sink = std::function<void(const std::string& line)>;

/// A sink that drops every line.
report_sink silent_report();

/// Sends the printf-style line to the sink.
[[gnu::format(printf, 2, 3)]] void report(const report_sink& sink, const char* format, ...);

/// printf-style text as a string.
[[gnu::format(printf, 1, 2)]] std::string string_printf(const char* format, ...);

/// Appends printf-style text to `text`.
[[gnu::format(printf, 2, 3)]] void append_printf(std::string& text, const char* format, ...);

}  // namespace zarnit
