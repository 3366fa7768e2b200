// zarnit-fit's outputs of a character screen.
#pragma once

#include <cstdint>
#include <vector>

#include "common/char_screen.h"
#include "fit/fit_outputs.h"
#include "formats/font_file.h"

namespace zarnit {

/// The bytes of a character file output (.chr, .scr, .col, .seq) of the screen; `half` is the
/// half of the character set that a PETSCII screen was fitted to.
std::vector<std::uint8_t> char_output_bytes(const fit_output& output, const char_screen& screen,
                                            font_half half);

/// Prints the screen's shared colours ("background: n", and those its kind adds).
void print_shared_colors(const char_screen& screen);

}  // namespace zarnit
