// The glyph choice of multicolor character screens: cells of either kind share one set of
// glyphs, a hires cell showing its glyph's bits, a multicolor cell its bit pairs.
#pragma once

#include <array>
#include <vector>

#include "fit/glyphs/glyph_choice.h"

namespace zarnit {

/// Colour RAM bit 3: the cell shows its glyph as pairs of bits, double-wide pixels of the
/// background, $D022, $D023 or the cell's own colour (the low three bits).
inline constexpr int multicolor_cell_flag = 8;
inline constexpr int multicolor_own_colors = 8;

/// What the glyphs are chosen for: a screen of 8 x 8 cells over three shared colours.
struct multicolor_glyph_target {
    int width = 0;  ///< pixels, a whole number of cells
    int height = 0;
    /// The target in linear light, blurred as the eye blurs neighbouring pixels.
    std::vector<vec3> wanted;
    std::array<vec3, 16> light{};  ///< each palette colour's linear light as shown
    std::array<int, 3> shared{};   ///< $D021 (the background), $D022, $D023
};

/// The palette colour that column x of row y of `glyph` shows in a cell of colour RAM
/// `cell_color` over the shared colours.
int multicolor_pixel(glyph_bits glyph, int cell_color, const std::array<int, 3>& shared, int x,
                     int y);

/// As choose_glyphs, for multicolor character screens: `color_of` holds every cell's colour
/// RAM value (8-15 a multicolor cell). Cells may change their kind and their own colour as
/// well as their glyph. The outcome is the same on any number of threads.
glyph_screen choose_multicolor_glyphs(const multicolor_glyph_target& target,
                                      const glyph_screen& start, int limit, int rounds);

/// The picture's blurred light where every cell shows its glyph as its colour RAM says.
std::vector<vec3> blurred_multicolor_light(const multicolor_glyph_target& target,
                                           const glyph_screen& screen);

}  // namespace zarnit
