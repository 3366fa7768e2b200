#pragma once

#include <string>

#include "cells/cell_grid.h"
#include "cli/settings.h"

namespace zarnit {

/// The hub between the per-file conversion and the encoders: finds the background (unless
/// one is forced), reports it, removes duplicate cells with -u, writes the mode's files for
/// `base_name` and returns the background used (0-15, or 255).
int process_charlist(display_mode mode, int bg_color, bool escos, bool unique_chars,
                     int cell_width, int cell_height, bool debug, const charlist& cells,
                     const std::string& base_name);

}  // namespace zarnit
