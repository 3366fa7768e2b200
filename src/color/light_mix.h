#pragma once

#include "picture/rgb_image.h"

namespace zarnit {

/// What the eye sees of two colours shown in alternate frames: their mean in linear light,
/// back in sRGB and rounded to the nearest value. Black and white mix to 188, not 128.
rgb mix_in_linear_light(rgb first, rgb second);

/// An sRGB channel value 0-255 as linear light 0-1.
double srgb_to_linear(int channel);

/// Linear light 0-1 as the nearest sRGB channel value 0-255.
std::uint8_t linear_to_srgb(double light);

}  // namespace zarnit
