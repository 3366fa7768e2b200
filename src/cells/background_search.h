#pragma once

#include "cells/cell_grid.h"
#include "cells/colorset.h"
#include "common/display_mode.h"
#include "common/report.h"

namespace zarnit {

/// The colours that can be the background of a multicolor, Asslace or FLI picture: those
/// shared by every cell with four colours (for FLI: by every cell row of `cell_width` pixels
/// with four colours). Throws when a cell has more than four colours or when the cells
/// leave no candidate (FLI rows never throw).
colorset find_bg_colors(int cell_width, const charlist& cells, display_mode mode, bool debug,
                        const report_sink& sink);

/// The colours shared by every two-colour block of an ESCOS hires picture.
colorset find_escos_bg_colors(const charlist& cells);

/// The colours shared by every four-colour block of an ESCOS multicolor picture: the
/// background and the two shared sprite colours are taken from them. Throws on a block with
/// five or more colours.
colorset find_escos_mc_bg_colors(const charlist& cells);

}  // namespace zarnit
