#pragma once

#include <vector>

#include "cells/cell_grid.h"
#include "common/output_file.h"

namespace zarnit {

/// The two screen RAM colours of one 4-wide-pixel row of an FLI cell: first = bit pair %01
/// (high nibble), second = %10 (low nibble); 0 where the row needs no such colour.
struct fli_row_pair {
    int first = 0;
    int second = 0;
    friend bool operator==(const fli_row_pair&, const fli_row_pair&) = default;
};

/// Encodes one FLI cell: writes its colour RAM byte, then its bitmap bytes, and returns its
/// row pairs, row 0 first. The screen RAM file is not written per cell. Stops with "No
/// possible char color found!" before the colour RAM byte, and on a row of more than two
/// colours besides the background and the colour RAM colour after it.
std::vector<fli_row_pair> mc_fli_write(const c64char& cell, int bg_color, output_file& bitmap,
                                       output_file& color_ram);

/// After the last cell: the eight screen RAMs from the collected row pairs.
void write_fli_screens(output_file& screen, const std::vector<fli_row_pair>& pairs);

}  // namespace zarnit
