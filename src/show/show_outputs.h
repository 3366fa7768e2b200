// What zarnit-show writes: one show as a .prg, or a disk of shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "prg/show_program.h"
#include "show/show_command_line.h"

namespace zarnit {

/// The bytes of the output: the one show of every slide (a .prg), or a 1541 disk image of
/// as many shows as the slides need, in order, each named after its first picture and the
/// disk after the output file. The assembler is `tool_dir` followed by "acme".
std::vector<std::uint8_t> show_output_bytes(const show_options& options,
                                            const std::vector<show_slide>& slides,
                                            const show_settings& settings,
                                            const std::string& tool_dir);

}  // namespace zarnit
