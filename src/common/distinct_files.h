#pragma once

#include <string>
#include <vector>

namespace zarnit {

/// The file that the name `path` stands for: symbolic links followed, the last one even when
/// what it names does not exist yet (a file written there is created where the link points).
std::string link_target(const std::string& path);

/// The absolute name of the file `path` stands for, whether or not it exists yet: its
/// symbolic links followed (see link_target), then "." and ".." and the links of its folder
/// resolved.
std::string resolved_name(const std::string& path);

/// True when both names lead to the same file: the same resolved name, or the same device
/// and inode when both exist (hard links).
bool same_file(const std::string& first, const std::string& second);

/// Throws, naming both, when an output leads to one of the inputs or to another output, so
/// that a run never writes over what it reads or over its own results.
void check_outputs_distinct(const std::vector<std::string>& inputs,
                            const std::vector<std::string>& outputs);

}  // namespace zarnit
