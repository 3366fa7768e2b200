#pragma once

#include "common/indexed_image.h"

namespace zarnit {

/// An MCI frame 2 as the display shows it: with horizontal scroll 1 the picture moves one
/// pixel to the right, its last column goes under the border and the background fills the
/// first.
indexed_image scroll_right_one_pixel(const indexed_image& frame, int background);

/// Draws the black checkerboard sprites of the Asslace display over frame 1 or 2: seven
/// double-width sprites in ten bands of 21 lines, shape A over frame 1, its inverse over
/// frame 2, the bands moved two pixels apart.
void draw_asslace_sprites(indexed_image& frame, int frame_number);

}  // namespace zarnit
