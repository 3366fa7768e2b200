#pragma once

#include <functional>
#include <string>

#include "cells/cell_grid.h"
#include "cli/settings.h"

namespace zarnit {

/// The backgrounds that the hub used for the two frames. Frame 1's is kept in bg_color for
/// the files after this one; frame 2's goes only to the display program.
struct frame_backgrounds {
    int frame1 = no_color;
    int frame2 = 0;
};

/// The hub with its settings fixed: writes one frame's files under `base_name` and returns
/// the background it used.
using frame_hub = std::function<int(const charlist& cells, const std::string& base_name)>;

/// Refuses the interlace settings whose frame files the colour RAM merge cannot pair cell by
/// cell (hires or FLI frames, ESCOS blocks, unique cells, cells not 8 rows high). Runs
/// before anything of the file is written.
void check_two_frame_settings(const settings& run);

/// Splits every cell into its two frame cells, runs the hub for frame 1 under base_name + "1"
/// and for frame 2 under base_name + "2", then merges the frames' colour RAM.
frame_backgrounds convert_two_frames(const charlist& cells, const std::string& base_name,
                                     const frame_hub& hub);

}  // namespace zarnit
