#pragma once

#include <cstdint>
#include <vector>

#include "cells/cell_grid.h"

namespace zarnit {

/// The two screen RAM colours of one 4-wide-pixel row of an FLI cell: first = bit pair %01
/// (high nibble), second = %10 (low nibble); 0 where the row needs no such colour.
struct fli_row_pair {
    int first = 0;
    int second = 0;
    friend bool operator==(const fli_row_pair&, const fli_row_pair&) = default;
};

/// Encodes one FLI cell: appends its colour RAM byte and its bitmap bytes and returns its
/// row pairs, row 0 first. The screen RAM is not made per cell. Stops with "No possible char
/// color found!" and on a row of more than two colours besides the background and the colour
/// RAM colour.
std::vector<fli_row_pair> mc_fli_write(const c64char& cell, int bg_color,
                                       std::vector<std::uint8_t>& bitmap,
                                       std::vector<std::uint8_t>& color_ram);

/// After the last cell: the eight screen RAMs from the collected row pairs.
std::vector<std::uint8_t> write_fli_screens(const std::vector<fli_row_pair>& pairs);

}  // namespace zarnit
