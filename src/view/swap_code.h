#pragma once

#include <string>
#include <vector>

#include "view/sprite_display.h"

namespace zarnit {

/// The raster routines of a "-swap.a" text, in the order of the text: for each, the sprite
/// registers and pointers it stores, and the raster line at which it runs, which is the line
/// that the routine arming it (the one before it, the first one by the last) stores to $d012.
/// Anything that is not such a routine ends with a message naming `path` and the line.
std::vector<raster_routine> parse_swap_code(const std::string& text, const std::string& path);

}  // namespace zarnit
