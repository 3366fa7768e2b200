#pragma once

#include <string>
#include <string_view>

namespace zarnit {

/// The name of the system the program runs on, as uname reports it ("Linux",
/// "CYGWIN_NT-10.0-19045", ...).
std::string running_system_name();

/// Whether `system_name` names Cygwin, whose names start with "CYGWIN".
bool is_cygwin(std::string_view system_name);

/// The prefix of a picture's output file names: the file argument itself, except that under
/// Cygwin backslashes become slashes.
std::string make_base_name(const std::string& file_argument, std::string_view system_name);

}  // namespace zarnit
