#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarnit {

/// One file to be replaced by a freshly written one; `original` is the content that `target`
/// holds now.
struct file_replacement {
    std::string replacement;
    std::string target;
    const std::vector<std::uint8_t>* original = nullptr;
};

/// Moves every replacement onto its target, in order. When a move fails, the targets already
/// replaced get their original content back before the error is raised, so the targets are
/// never left as a mix of old and new files.
void replace_files(const std::vector<file_replacement>& replacements);

}  // namespace zarnit
