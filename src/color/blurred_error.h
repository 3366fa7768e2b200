#pragma once

#include "picture/rgb_image.h"

namespace zarnit {

/// How far apart two pictures of one size look from a distance: both blurred by a
/// Gaussian of sigma 1 pixel in linear light, then the mean CIEDE2000 difference over the
/// columns from `first_column` on.
double blurred_error(const rgb_image& reference, const rgb_image& shown, int first_column = 0);

/// The picture as the eye sees it from that distance: blurred by the same Gaussian in linear
/// light, back in sRGB.
rgb_image seen_from_afar(const rgb_image& picture);

}  // namespace zarnit
