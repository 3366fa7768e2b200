#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/c64_picture.h"

namespace zarnit {

/// The display program of the picture: the same bytes as the ".prg" that `zarnit -p` makes
/// for it (hires, multicolor, FLI, MCI, Asslace, overlay sprites; with its border colour).
/// The data files, the source and the program live in a private temporary folder that is
/// removed before this returns, or by a signal (signal_cleanup); nothing is printed but the
/// assembler's own messages. The assembler is `tool_dir` followed by "acme" (as for -p).
/// Failures throw messages that name `shown`, the user's file, and never the folder.
std::vector<std::uint8_t> make_display_program(const c64_picture& picture,
                                               const std::string& tool_dir,
                                               const std::string& shown);

}  // namespace zarnit
