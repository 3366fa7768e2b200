// The choice of a character set and of every cell's glyph and colour, made together for
// what the eye sees from a viewing distance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fit/search/seen_change.h"

namespace zarnit {

/// An 8 x 8 one-bit glyph: bit y * 8 + x is the pixel at column x of row y, 1 where the
/// cell's own colour shows.
using glyph_bits = std::uint64_t;

/// What the glyphs are chosen for: a screen of 8 x 8 cells over one background.
struct glyph_target {
    int width = 0;  ///< pixels, a whole number of cells
    int height = 0;
    /// The target in linear light, blurred as the eye blurs neighbouring pixels.
    std::vector<vec3> wanted;
    std::array<vec3, 16> light{};  ///< each palette colour's linear light as shown
    int background = 0;
    std::uint16_t cell_colors = 0xffff;  ///< the colours a cell may take, a bit each
};

/// A screen's glyphs and every cell's glyph and colour, cells row by row.
struct glyph_screen {
    std::vector<glyph_bits> glyphs;
    std::vector<int> glyph_of;
    std::vector<int> color_of;
    /// Each cell's background where cells have their own (ECM); empty: the target's.
    std::vector<int> background_of;
};

/// The eye's blur (a Gaussian of sigma one pixel) across and down, as the glyph choice uses it.
std::array<float, 5> glyph_blur_weights();

/// Reduces a screen of per-cell bitmaps (`start`: one glyph per distinct bitmap) to at most
/// `limit` glyphs. First the glyphs whose loss costs least are dropped one by one, each cell
/// taking its next best; then, `rounds` times, every glyph is redrawn for the cells that use
/// it and every cell takes its best glyph and colour again. Costs are the blurred
/// picture's squared error as seen (CIEDE2000's weighting, linearised at each pixel). The
/// outcome is the same on any number of threads.
glyph_screen choose_glyphs(const glyph_target& target, const glyph_screen& start, int limit,
                           int rounds);

/// The glyphs kept by dropping, and every cell's glyph among them.
struct glyph_survivors {
    std::vector<int> number_of;  ///< each glyph's number among those kept, -1 if dropped
    std::vector<int> glyph_of;   ///< each cell's glyph, numbered among those kept
};

/// Drops glyphs until at most `limit` are left, each time the one whose cells lose least by
/// taking their next best: `costs` holds, cell after cell, each cell's cost with each of
/// the `count` glyphs.
glyph_survivors keep_cheapest_glyphs(const std::vector<float>& costs, std::size_t count, int limit);

/// With the glyphs given (a font), at most `rounds` times (until nothing changes) every
/// cell of `start` takes the glyph and colour that suit it best: half the cells at a time,
/// as on a chessboard, each among the few pairs that choose_glyphs' linearised cost finds
/// best, by the CIEDE2000 its window then shows.
glyph_screen assign_glyphs(const glyph_target& target, const glyph_screen& start, int rounds);

/// Light blurred by the glyph choice's Gaussian, the edges repeated outwards.
std::vector<vec3> blurred_light(std::vector<vec3> light, int width, int height);

/// Every pixel's seen change (CIEDE2000's weighting), linearised halfway between the wanted
/// and the shown blurred light of a `width` x `height` screen.
std::vector<mat3> seen_changes(const std::vector<vec3>& wanted, const std::vector<vec3>& shown,
                               int width, int height);

/// The picture's blurred light where every cell shows its glyph in its colour.
std::vector<vec3> blurred_screen_light(const glyph_target& target, const glyph_screen& screen);

}  // namespace zarnit
