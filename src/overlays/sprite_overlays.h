// Sprite overlays: problem cells, sprite placement, the multiplexer and its swap code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/indexed_image.h"
#include "common/report.h"

namespace zarnit::Spriteoverlays {

/// Sprite numbers are single bytes and 255 marks a free hardware sprite, so at most 255
/// overlay sprites can be told apart.
inline constexpr int max_sprites = 255;
/// The display program keeps the sprite shapes from $4000 up to its screen matrix at $5000.
inline constexpr int display_program_max_sprites = 64;

/// The overlay sprites of a picture and the raster-interrupt code that shows them.
struct overlay_result {
    /// One 64-byte VIC-II sprite block per sprite, sprite number 0 first ("-sprites.bin").
    std::vector<std::uint8_t> sprite_data;
    /// The swap routines that the display program includes ("-swap.a").
    std::string swap_code;
    int sprite_count = 0;
};

/// Covers the pixels a hires bitmap cannot show with overlay sprites and marks every
/// covered pixel of the picture with no_color. Debug lines and the "Too many sprites" line
/// go to `sink`.
overlay_result handle_sprite_overlays(indexed_image& image, bool debug, int cell_width,
                                      int cell_height, const report_sink& sink);

/// Stops when the display program cannot hold `sprite_count` sprite shapes.
void check_display_program_sprites(int sprite_count);

}  // namespace zarnit::Spriteoverlays
