#pragma once

#include <string>
#include <vector>

namespace zarnit {

/// True when both names lead to the same file: the same device and inode when both exist,
/// otherwise the same absolute path once "." and ".." and the symbolic links of the folders
/// that exist are resolved.
bool same_file(const std::string& first, const std::string& second);

/// Throws, naming both, when an output leads to one of the inputs or to another output, so
/// that a run never writes over what it reads or over its own results.
void check_outputs_distinct(const std::vector<std::string>& inputs,
                            const std::vector<std::string>& outputs);

}  // namespace zarnit
