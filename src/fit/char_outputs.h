// zarnit-fit's outputs of a character screen.
#pragma once

#include <cstdint>
#include <vector>

#include "common/char_screen.h"
#include "fit/fit_outputs.h"

namespace zarnit {

/// The bytes of a character file output (.chr, .scr, .col) of the screen.
std::vector<std::uint8_t> char_output_bytes(const fit_output& output, const char_screen& screen);

/// Prints the screen's shared colours ("background: n", and those its kind adds).
void print_shared_colors(const char_screen& screen);

}  // namespace zarnit
