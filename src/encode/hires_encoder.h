#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cells/cell_grid.h"
#include "encode/encoded_chars.h"

namespace zarnit {

/// The colour choice of one hires cell: its colour byte, and the bit that each colour takes.
struct hires_colors {
    /// Character: screen RAM byte, high nibble the 1-bit colour, low nibble the 0-bit
    /// colour. ESCOS block: the sprite colour of the 1 bits.
    int color_byte = 0;
    std::array<std::uint8_t, 16> bit_of{};
};

/// Chooses the colours of one cell (24 wide: an ESCOS block, where every colour but the
/// background is a 1 bit). Throws "Too many colors!" on more than two colours.
hires_colors choose_hires_colors(const c64char& cell, int cell_width, int bg_color);

/// The bitmap bytes of one cell: one per pixel row of a character, three per row of an
/// ESCOS block; covered pixels (no_color) are 0 bits.
std::vector<std::uint8_t> hires_bitmap(const c64char& cell, int cell_width, int bg_color,
                                       const hires_colors& colors);

/// Encodes the cells in hires: bitmap and screen RAM, or for 24-pixel-wide ESCOS blocks
/// sprite bytes and one sprite colour per block (in `color_ram`). The background matters
/// only for ESCOS blocks.
encoded_chars dump_hires_chars(int cell_width, int bg_color, const charlist& cells);

}  // namespace zarnit
