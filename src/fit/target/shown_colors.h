#pragma once

#include <array>

#include "color/lab_color.h"
#include "fit/fit_options.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// The 16 colours as a display shows them, by colour index, in sRGB.
using display_colors = std::array<rgb, 16>;

/// The colours of a display palette that --palette names.
display_colors display_palette_colors(display_palette palette);

/// How each palette colour looks in the mode on that display: as it is, except in Asslace,
/// where each frame shows a pixel's colour in one of two frames and black in the other, so
/// the eye sees the colour mixed with black in linear light.
display_colors shown_colors(fit_mode mode, display_palette palette);

/// The CIELAB values of shown colours.
std::array<lab, 16> lab_of(const display_colors& colors);

}  // namespace zarnit
