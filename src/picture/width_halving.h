#pragma once

#include "picture/rgb_image.h"

namespace zarnit {

/// The picture at half its width (rounded down), same height: each new pixel is the
/// channel-wise mean, fraction dropped, of the old columns its window covers. With an odd
/// width the windows hold two or three columns and neighbours can share one.
rgb_image halve_width(const rgb_image& picture);

}  // namespace zarnit
