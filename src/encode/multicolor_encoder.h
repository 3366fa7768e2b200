#pragma once

#include <string>

#include "cells/cell_grid.h"
#include "cli/settings.h"

namespace zarnit {

/// The left pixel of every horizontal pair of the cell (multicolor pixels are two wide).
c64char downsample(const c64char& cell);

/// Writes ".bin", "-c.bin" and "-v.bin" of the cells in every mode but hires: multicolor
/// (also each MCI frame), Asslace frames, FLI (through the FLI encoder) and ESCOS
/// multicolor blocks. The shared sprite colours matter only for ESCOS blocks.
void dump_mc_chars(int sprite_color1, int sprite_color2, display_mode mode, int cell_width,
                   int cell_height, int bg_color, const charlist& cells,
                   const std::string& base_name);

}  // namespace zarnit
