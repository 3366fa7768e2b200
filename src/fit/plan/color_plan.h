// The fit's colour planning: the shared colours, each cell's colours and the dithering.
#pragma once

#include <vector>

#include "fit/plan/cell_choice.h"
#include "fit/target/fit_geometry.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// The colours every logical pixel may take: pixels that share a choice form a region (a
/// cell, an FLI cell row, one frame of an interlaced cell, a sprite block).
struct color_plan {
    std::vector<int> region_of;  ///< per logical pixel
    std::vector<color_subset> regions;
    /// The picture-wide colours: the background; for ESCOS multicolor then the two shared
    /// sprite colours. Empty in hires.
    std::vector<int> shared_colors;
};

/// True when the pixel of the interlaced grid at (x, y) is shown by frame 2. MCI shows the
/// odd columns in frame 2; Asslace first rearranges each group of four pixels, so that
/// frame 1 shows the middle two on even rows and the outer two on odd rows.
bool in_second_frame(fit_mode mode, int x, int y);

/// The picture-wide colours that promise the smallest error for this mode.
std::vector<int> choose_shared_colors(const fit_target& target, const fit_geometry& geometry,
                                      fit_mode mode);

/// The colours of every region, best for the target, given the picture-wide colours.
/// `source` is the picture itself where the target is what a dithering aimed at (the target
/// when null): an FLI row whose pixels there all lie near one colour takes no other colour
/// of its own, though the dithering's aim would.
color_plan plan_colors(const fit_target& target, const fit_geometry& geometry, fit_mode mode,
                       const std::vector<int>& shared_colors, float mix_weight,
                       const fit_target* source = nullptr);

}  // namespace zarnit
