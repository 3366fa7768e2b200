// A screen of characters: glyphs, screen codes and colour RAM, as the machine holds them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/c64.h"

namespace zarnit {

inline constexpr int screen_columns = screen_width / char_width;
inline constexpr int screen_rows = screen_height / char_height;
inline constexpr int screen_cells = screen_columns * screen_rows;
inline constexpr int glyph_bytes = char_height;
/// The most glyphs a character set holds: one per screen code.
inline constexpr int most_glyphs = 256;

/// ECM: the glyphs a screen code may choose (its low six bits); bits 6-7 choose the background.
inline constexpr int ecm_glyphs = 64;
inline constexpr int ecm_background_shift = 6;

/// How the machine reads a character screen.
enum class char_screen_kind {
    hires,       ///< every cell: glyph bit 1 shows the cell's colour RAM, 0 the background
    multicolor,  ///< colour RAM 8-15 makes a cell multicolor (bit pairs), below 8 hires
    ecm,         ///< screen code bits 6-7 choose one of four backgrounds, glyphs 0-63
};

/// A character screen: everything the machine needs to show it.
struct char_screen {
    char_screen_kind kind = char_screen_kind::hires;
    /// The glyphs in code order, 8 bytes each, one per pixel row, the leftmost pixel in bit 7.
    std::vector<std::array<std::uint8_t, glyph_bytes>> glyphs;
    std::array<std::uint8_t, screen_cells> codes{};   ///< row by row
    std::array<std::uint8_t, screen_cells> colors{};  ///< colour RAM, low nibble
    /// $D021 to $D024; those the kind does not use stay 0.
    std::array<int, 4> backgrounds{};
};

}  // namespace zarnit
