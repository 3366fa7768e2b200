#pragma once

#include <cstdint>

namespace zarnit {

/// A colour value that names no colour: no forced background, a pixel covered by an
/// overlay sprite, a multicolor cell without colour RAM colour, a free hardware sprite.
inline constexpr int no_color = 255;

inline constexpr int palette_size = 16;
inline constexpr int char_width = 8;
inline constexpr int char_height = 8;
inline constexpr int sprite_width = 24;
inline constexpr int sprite_height = 21;
inline constexpr int screen_width = 320;
inline constexpr int screen_height = 200;
/// FLI: in the three leftmost character columns the VIC-II reads $FF instead of the row's
/// screen RAM, so the pixels whose colour comes from screen RAM show light grey there.
inline constexpr int fli_bug_columns = 3;
inline constexpr int fli_bug_color = 15;
/// FLI: the colour that the display program puts on the bus where the VIC-II reads colour
/// RAM in the three leftmost columns (the low nibble of the opcode that follows the store which
/// forces the colour fetch): black.
inline constexpr int fli_bug_ram_color = 0;
/// FLI: the last picture row that gets its own screen RAM. The VIC-II starts no colour fetch
/// below raster line 247, so the rows below (197-199) show the colours of row 196.
inline constexpr int fli_last_fetched_row = 196;

}  // namespace zarnit
