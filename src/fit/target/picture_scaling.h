#pragma once

#include "fit/fit_options.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// What the scaled picture must look like.
struct scale_request {
    int width = 0;  ///< in logical pixels
    int height = 0;
    double pixel_aspect = 1.0;  ///< displayed width over height of one logical pixel
    scale_kind kind = scale_kind::fit;
    rgb letterbox;       ///< colour of the bars left by scale_kind::fit
    tone_settings tone;  ///< applied to the picture content, not to the bars
};

/// The source resampled (a Mitchell filter in linear light when shrinking) to the requested
/// grid, keeping the displayed proportions unless stretching.
rgb_image scale_picture(const rgb_image& source, const scale_request& request);

}  // namespace zarnit
