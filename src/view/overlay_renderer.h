#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/indexed_image.h"
#include "view/sprite_display.h"

namespace zarnit {

/// The sprite blocks of a "-sprites.bin" file: 64 bytes each, pointer value n selecting block n.
/// A file that is empty or not whole blocks ends with a message naming `path`.
std::vector<sprite_block> split_sprite_blocks(const std::vector<std::uint8_t>& bytes,
                                              const std::string& path);

/// Puts the overlay sprites in front of the hires picture, as the sprite-overlay display shows
/// them: all eight sprites on, the registers set by the raster routines of "-swap.a".
void draw_overlay_sprites(indexed_image& picture, const std::vector<sprite_block>& blocks,
                          const std::vector<raster_routine>& routines, const std::string& path);

}  // namespace zarnit
