#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "common/indexed_image.h"

namespace zarnit {

inline constexpr int hardware_sprites = 8;

/// A 64-byte sprite shape: 21 rows of three bytes, the leftmost pixel in bit 7 of a row's first
/// byte, then one unused byte.
using sprite_block = std::array<std::uint8_t, 64>;

/// The sprite registers of the VIC-II, and the sprite pointers behind the screen matrix.
struct sprite_registers {
    std::array<int, hardware_sprites> x{};  ///< low byte of the X position ($d000, $d002 ...)
    std::array<int, hardware_sprites> y{};  ///< Y position ($d001, $d003 ...)
    std::array<int, hardware_sprites> color{};
    std::array<int, hardware_sprites> pointer{};
    int x_msb = 0;       ///< $d010: bit 8 of every X position
    int enabled = 0;     ///< $d015
    int x_expanded = 0;  ///< $d01d: twice as wide
};

enum class sprite_register { x_low, y, x_msb, enabled, x_expanded, color, pointer };

/// One store of a display program into a sprite register (`sprite` is 0-7 where it applies),
/// with the processor cycles that the routine spends from its previous store up to this one.
struct register_write {
    sprite_register target;
    int sprite = 0;
    int value = 0;
    int cycles = 0;
};

/// The stores that a routine makes from its raster line on, in order; the first store comes
/// `entry_cycles` plus its own cycles after the start of that line.
struct raster_routine {
    int line = 0;
    std::vector<register_write> writes;
    int entry_cycles = 0;
};

/// Gives the shape that a sprite pointer value selects; throws for a pointer that selects none.
using sprite_block_lookup = std::function<const sprite_block&(int pointer)>;

void apply_register_write(sprite_registers& registers, const register_write& write);

/// Draws, in front of the picture, the hires sprites that a PAL VIC-II shows over one frame
/// whose routines run every frame from their raster lines. The registers start as `start`
/// changed by every routine once (the frame before). A store lands in the raster line in which
/// the processor gets to it, given the cycles that bad lines and sprite fetches take from it;
/// it shows from the next line on, and the sprite Y compare at the end of its own line sees
/// it. Picture row 0 is raster line 51 and column 0 is X position 24; the border hides what
/// lies outside the picture.
void draw_sprites(indexed_image& picture, const sprite_registers& start,
                  const std::vector<raster_routine>& routines, const sprite_block_lookup& block_of);

}  // namespace zarnit
