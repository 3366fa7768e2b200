#pragma once

#include "fit/fit_options.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Applies brightness and contrast, then saturation, then gamma to every pixel, in place.
void adjust_tone(rgb_image& picture, const tone_settings& tone);

}  // namespace zarnit
