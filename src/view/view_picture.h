// zarnit-view: reading zarnit's data and editor files and rendering what the machine shows.
#pragma once

#include "picture/rgb_image.h"

namespace zarnit {

/// What the eye sees of two frames shown by turns: each pixel the two frames' colours mixed
/// in linear light. Both frames have the same size.
rgb_image average_frames(const rgb_image& frame_1, const rgb_image& frame_2);

/// The picture inside a border of colour `border_color` as wide as on a PAL screen: 32
/// pixels left and right, 35 above and 37 below the 320 x 200 window.
rgb_image add_border(const rgb_image& picture, int border_color);

/// The picture with every pixel made a square of `scale` x `scale` pixels.
rgb_image enlarge(const rgb_image& picture, int scale);

}  // namespace zarnit
