#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cells/cell_grid.h"
#include "common/c64.h"
#include "common/display_mode.h"
#include "encode/encoded_chars.h"

namespace zarnit {

/// The left pixel of every horizontal pair of the cell (multicolor pixels are two wide).
c64char downsample(const c64char& cell);

/// The colours shared by the whole picture besides the cells' own ones.
struct mc_shared_colors {
    int bg_color = 0;
    int sprite_color1 = 0;  ///< ESCOS blocks: bit pair %01
    int sprite_color2 = 1;  ///< ESCOS blocks: bit pair %11
};

/// One encoded multicolor cell or ESCOS block.
struct mc_cell {
    /// Character: colour RAM colour, or no_color when no pixel uses %11. ESCOS block: the
    /// block's own sprite colour (%10), or 0.
    int color_byte = no_color;
    /// Character: high nibble the %01 colour, low nibble the %10 colour. ESCOS: unused.
    int screen_byte = 0;
    /// Four bit pairs per byte, the leftmost pixel in bits 7-6.
    std::vector<std::uint8_t> bitmap;
};

/// Encodes one cell (24 wide: an ESCOS block). Throws when its half-width pixels show five
/// or more colours.
mc_cell mc_write(int cell_width, const c64char& cell, const mc_shared_colors& shared);

/// Encodes the cells in every mode but hires: multicolor (also each MCI frame), Asslace
/// frames, FLI (through the FLI encoder) and ESCOS multicolor blocks, which have no screen
/// RAM. The shared sprite colours matter only for ESCOS blocks.
encoded_chars dump_mc_chars(int sprite_color1, int sprite_color2, display_mode mode, int cell_width,
                            int bg_color, const charlist& cells);

}  // namespace zarnit
