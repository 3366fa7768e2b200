#pragma once

#include <string>
#include <vector>

#include "common/c64.h"
#include "common/display_mode.h"

namespace zarnit {

/// The parsed command line, one record per run. After parsing only `bg_color` changes:
/// each file's conversion stores the background it used, which later files see as forced.
struct settings {
    display_mode mode = display_mode::hires;
    bool escos = false;
    bool halve_width = false;
    bool interlace = false;
    bool sprite_overlays = false;
    bool unique_chars = false;
    int custom_height = 0;  ///< cell height in pixel rows; 0 when none was given
    int bg_color = no_color;
    int border_color = 0;
    bool debug = false;
    bool generate_prg = false;
    std::vector<std::string> files;
    std::string tool_dir;  ///< prefix of the invocation path used to find the assembler
};

}  // namespace zarnit
