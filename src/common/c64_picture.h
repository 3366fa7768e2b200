#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/c64.h"
#include "common/display_mode.h"

namespace zarnit {

/// One frame of a converted picture, as the machine holds it.
struct c64_frame {
    /// Bitmap bytes in cell order: one byte per pixel row of an 8-pixel-wide cell (8 per
    /// standard cell), three per row of a 24-pixel ESCOS block. With unique cells, one entry
    /// per unique cell.
    std::vector<std::uint8_t> bitmap;
    /// Screen RAM, one byte per cell (per unique cell with -u); FLI: the eight screen RAMs,
    /// one after another, each padded to 1024 bytes.
    std::vector<std::uint8_t> screen;
    /// The background ($D021) this frame was converted with, 0-15, or no_color.
    int background = no_color;
};

/// A converted picture: everything the machine needs to show it. The conversion fills it,
/// writers only serialise it and readers only parse into it.
struct c64_picture {
    display_mode mode = display_mode::hires;
    bool interlace = false;  ///< MCI or Asslace: two frames that share one colour RAM
    bool escos = false;      ///< sprite blocks instead of character cells
    bool stretched = false;  ///< ESCOS shown with doubled sprite height (-e2)
    int columns = 0;         ///< cells across
    int rows = 0;            ///< cells down
    int cell_width = char_width;
    int cell_height = char_height;
    /// frames[1] is used only by the two-frame modes.
    std::array<c64_frame, 2> frames;
    /// Colour RAM, one byte per cell (multicolor, FLI, the shared one of MCI and Asslace);
    /// ESCOS: one sprite colour per block. Empty in plain hires.
    std::vector<std::uint8_t> color_ram;
    /// ESCOS multicolor: the shared sprite colours ($D025, $D026).
    int sprite_color_1 = no_color;
    int sprite_color_2 = no_color;
    /// Unique cells (-u): for every cell of the picture, the number of its unique cell.
    std::vector<std::uint8_t> char_map;
    /// Sprite overlays (-s): the sprite shapes, 64 bytes each, and the raster-interrupt
    /// routines that place them.
    std::vector<std::uint8_t> overlay_sprites;
    std::string swap_code;
    int border = 0;  ///< border colour for display programs and editor files
    /// FLI: the background of every pixel row, for files from paint programs that change
    /// $D021 down the screen; empty when frames[0].background holds for every row.
    std::vector<std::uint8_t> line_backgrounds;
};

}  // namespace zarnit
