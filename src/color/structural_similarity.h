#pragma once

#include "picture/rgb_image.h"

namespace zarnit {

/// The structural similarity (SSIM) of two pictures' luminance, as it is usually defined: the
/// luma 0.299 R + 0.587 G + 0.114 B of the sRGB values (0-255), local statistics under an
/// 11 x 11 Gaussian window of sigma 1.5, the constants (0.01 * 255)^2 and (0.03 * 255)^2, and
/// the mean over every window that lies wholly inside the columns from `first_column` on.
/// 1 for equal pictures, less the more their structure differs. The pictures have one size,
/// at least 11 x 11 pixels right of `first_column`.
double structural_similarity(const rgb_image& a, const rgb_image& b, int first_column = 0);

}  // namespace zarnit
