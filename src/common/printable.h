#pragma once

#include <cstddef>
#include <string>

namespace zarnit {

/// True for the bytes that a terminal takes as control codes (below 0x20, and 0x7f).
bool is_control(char c);

/// The text as it can be shown within a one-line message: every control byte becomes "?",
/// so that no escape sequence reaches the terminal and no NUL cuts the message short.
std::string printable(const std::string& text);

/// printable(text), shortened to its first `longest` characters and "..." when longer.
std::string printable_excerpt(const std::string& text, std::size_t longest);

}  // namespace zarnit
