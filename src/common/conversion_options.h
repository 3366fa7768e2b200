#pragma once

#include "common/c64.h"
#include "common/display_mode.h"

namespace zarnit {

/// How a quantised picture is converted: the options of zarnit's command line that shape the
/// converted picture. zarnit-view reads them as a description of how data files were made.
struct conversion_options {
    display_mode mode = display_mode::hires;
    bool escos = false;
    bool halve_width = false;  ///< -e: the picture was halved in width before quantisation
    bool interlace = false;
    bool sprite_overlays = false;
    bool unique_chars = false;
    int custom_height = 0;  ///< cell height in pixel rows; 0 when none was given
    int bg_color = no_color;
    int border_color = 0;
    bool debug = false;
};

}  // namespace zarnit
