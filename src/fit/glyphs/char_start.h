// Where the glyph choice of multicolor and ECM character screens starts: the shared colours,
// and every cell's own glyph, kind and colours, dithered.
#pragma once

#include <array>

#include "fit/fit_options.h"
#include "fit/glyphs/glyph_choice.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// The background, $D022 and $D023 that leave the least error where every cell, hires or
/// multicolor, shows each pixel (or pair) in the nearest colour it may show. The search
/// starts from `background` and changes one colour or the pair of the other two at a time.
std::array<int, 3> choose_multicolor_shared(const fit_target& target, int background);

/// Every cell of a 320 x 200 target as a hires or multicolor cell (whichever is nearer,
/// pixel by pixel) of the own colour (0-7) that suits it best, its pixels or pairs then
/// dithered as `dither` says (error diffusion in linear light; `light`: each colour's as
/// shown); cells of the same bits share a glyph. `color_of` holds colour RAM values.
glyph_screen multicolor_start(const fit_target& target, const std::array<int, 3>& shared,
                              const std::array<vec3, palette_size>& light, dither_kind dither);

/// An ECM screen's start: its four backgrounds ($D021-$D024) and every cell's glyph (its
/// own bits, dithered as asked), foreground and background.
struct ecm_start_screen {
    std::array<int, 4> backgrounds{};
    glyph_screen screen;
};

/// The four backgrounds that leave the least error where each cell takes the best of them
/// and the best foreground (judged as for multicolor screens), and every cell so.
ecm_start_screen ecm_start(const fit_target& target, const std::array<vec3, palette_size>& light,
                           dither_kind dither);

}  // namespace zarnit
