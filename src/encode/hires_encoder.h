#pragma once

#include <string>

#include "cells/cell_grid.h"

namespace zarnit {

/// Writes the hires files of the cells: ".bin" and "-v.bin", or for 24-pixel-wide ESCOS
/// blocks ".bin" and "-colors.bin". The background matters only for ESCOS blocks.
void dump_hires_chars(int cell_width, int cell_height, int bg_color, const charlist& cells,
                      const std::string& base_name);

}  // namespace zarnit
