#pragma once

#include <cstdint>
#include <vector>

#include "cells/cell_grid.h"
#include "common/display_mode.h"
#include "common/report.h"
#include "encode/encoded_chars.h"

namespace zarnit {

/// What the hub made of one cell list: the encoder's bytes and the picture-wide colours.
struct charlist_result {
    /// The background used: 0-15, or 255 for hires characters without a forced background.
    int bg_color = 0;
    /// ESCOS multicolor: the shared sprite colours (%01 and %11); 0 and 1 unless searched.
    int sprite_color1 = 0;
    int sprite_color2 = 1;
    /// With unique cells the encoder's bytes hold one entry per unique cell.
    encoded_chars chars;
    /// With unique cells: for every cell, the number of its unique cell; empty otherwise.
    std::vector<std::uint8_t> char_map;
};

/// The hub between the conversion and the encoders: finds the background (unless one is
/// forced), reports it, removes duplicate cells with -u and encodes the cells in the mode.
charlist_result process_charlist(display_mode mode, int bg_color, bool escos, bool unique_chars,
                                 int cell_width, int cell_height, bool debug, const charlist& cells,
                                 const report_sink& sink);

}  // namespace zarnit
