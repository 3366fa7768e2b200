#pragma once

#include <string>

namespace zarnit {

/// The folder that the programs started through `invocation_path` run their tools (acme)
/// from: its longest prefix ending with "/", "\" or "|"; empty when none, so that a program
/// found on the search path finds its tools there too.
std::string tool_dir_of(const std::string& invocation_path);

}  // namespace zarnit
