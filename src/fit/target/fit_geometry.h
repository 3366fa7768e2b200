#pragma once

#include "fit/fit_options.h"

namespace zarnit {

/// How a mode lays its pixels out. The fit works on a grid of logical pixels: one per
/// colour choice the hardware can make (a multicolor pixel is one logical pixel, two picture
/// pixels wide). zarnit's picture is that grid widened by `pair_width`; the PNG written is
/// zarnit's picture widened once more by `file_width_factor` (2 with -e, which halves it back).
struct fit_geometry {
    int logical_width = 0;
    int logical_height = 0;
    int pair_width = 1;
    int file_width_factor = 1;
    int cell_width = 8;  ///< in picture pixels as zarnit cuts them
    int cell_height = 8;
    /// Displayed width over displayed height of one logical pixel on a PAL screen.
    double pixel_aspect = 1.0;
    bool interlaced = false;  ///< MCI and Asslace: every picture pixel belongs to one frame

    int picture_width() const { return logical_width * pair_width; }
    int picture_height() const { return logical_height; }
    int logical_cell_width() const { return cell_width / pair_width; }
};

/// The width over the height of a hires pixel on a PAL display.
inline constexpr double pal_pixel_aspect = 0.9365;

/// The layout of the chosen mode and size; a size that is no whole number of cells throws.
fit_geometry geometry_for(const fit_options& options);

}  // namespace zarnit
