#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "cells/cell_grid.h"
#include "common/conversion_options.h"
#include "convert/process_charlist.h"

namespace zarnit {

/// Both frames of an interlace picture after they agreed on one colour RAM.
struct two_frames {
    charlist_result frame1;  ///< frame 1's background is kept for the files after this one
    charlist_result frame2;  ///< frame 2's background goes only to the display program
    std::vector<std::uint8_t> color_ram;
};

/// The hub with its settings fixed: encodes one frame's cells.
using frame_hub = std::function<charlist_result(const charlist& cells)>;

/// Refuses the interlace settings whose frames the colour RAM merge cannot pair cell by
/// cell (hires or FLI frames, ESCOS blocks, unique cells, cells not 8 rows high). Runs
/// before anything of the picture is converted.
void check_two_frame_settings(const conversion_options& options);

/// Splits every cell into its two frame cells, runs the hub for frame 1 and for frame 2,
/// then merges the frames' colour RAM.
two_frames convert_two_frames(const charlist& cells, const frame_hub& hub);

}  // namespace zarnit
