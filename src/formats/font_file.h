// A character set given by the user: a character ROM image or a set of 256 glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/char_screen.h"

namespace zarnit {

/// The half of a character ROM image: its first 2048 bytes (upper case and graphics) or its
/// last (lower and upper case).
enum class font_half { upper, lower };

inline constexpr std::size_t font_set_bytes = most_glyphs * glyph_bytes;
inline constexpr std::size_t font_rom_bytes = 2 * font_set_bytes;

/// A font's glyphs in code order, 8 bytes each, the top row first.
using font_glyphs = std::vector<std::array<std::uint8_t, glyph_bytes>>;

/// The 256 glyphs of a font file: of a 4096-byte ROM image the half asked, of a 2048-byte
/// set all of it. A file of any other size ends with a message naming it.
font_glyphs read_font_file(const std::string& path, font_half half);

}  // namespace zarnit
