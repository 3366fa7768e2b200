#pragma once

#include <string>

#include "common/indexed_image.h"

namespace zarnit::Spriteoverlays {

/// Sprite numbers are single bytes and 255 marks a free hardware sprite, so at most 255
/// overlay sprites can be told apart.
inline constexpr int max_sprites = 255;
/// The display program keeps the sprite shapes from $4000 up to its screen matrix at $5000.
inline constexpr int display_program_max_sprites = 64;

/// Covers the pixels a hires bitmap cannot show with overlay sprites: writes
/// base_name + "-swap.a" and base_name + "-sprites.bin" and marks every covered pixel of the
/// picture with no_color. Returns the number of sprites.
int handle_sprite_overlays(const std::string& base_name, indexed_image& image, bool debug,
                           int cell_width, int cell_height);

/// Stops the run when the display program cannot hold `sprite_count` sprite shapes.
void check_display_program_sprites(const std::string& base_name, int sprite_count);

}  // namespace zarnit::Spriteoverlays
