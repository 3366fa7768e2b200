#pragma once

#include "picture/picture_file.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Decodes the JPEG picture in `file` (read from its first byte) as 8-bit RGB, at the
/// smallest DCT scale (1/8, 1/4, 1/2 or 1) that still gives at least `min_width` x
/// `min_height` pixels; 0 x 0 decodes the whole picture.
rgb_image read_jpeg(picture_file& file, int min_width = 0, int min_height = 0);

}  // namespace zarnit
