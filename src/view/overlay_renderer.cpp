/*
 * Cuts the sprite file into blocks and draws them over a picture, with the raster routines setting
 * the sprite registers on the way down.
 */
#include "view/overlay_renderer.h"

#include <algorithm>

#include "common/error.h"

namespace zarnit {

std::vector<sprite_block> split_sprite_blocks(const std::vector<std::uint8_t>& bytes,
                                              const std::string& path) {
    constexpr std::size_t block_size = sizeof(sprite_block);
    // The empty file needs its own test, because 0 % 64 is 0 and would pass as whole blocks.
    if (bytes.empty() || bytes.size() % block_size != 0) {
        throw error(path + ": " + std::to_string(bytes.size()) +
                    " bytes, expected whole sprite blocks of 64 bytes");
    }
    std::vector<sprite_block> blocks(bytes.size() / block_size);
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(index * block_size), block_size,
                    blocks[index].begin());
    }
    return blocks;
}

void draw_overlay_sprites(indexed_image& picture, const std::vector<sprite_block>& blocks,
                          const std::vector<raster_routine>& routines, const std::string& path) {
    sprite_registers start;
    start.enabled = 0xFF;
    draw_sprites(picture, start, routines, [&](int pointer) -> const sprite_block& {
        // The cast turns a negative pointer into a huge number, so this one test covers both ends
        // of the range. The reference returned below points into the caller's vector and outlives
        // the drawing.
        if (static_cast<std::size_t>(pointer) >= blocks.size()) {
            throw error(path + ": a sprite pointer selects block " + std::to_string(pointer) +
                        ", but the file holds " + std::to_string(blocks.size()) + " blocks");
        }
        return blocks[static_cast<std::size_t>(pointer)];
    });
}

}  // namespace zarnit
