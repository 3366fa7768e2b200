#pragma once

#include "picture/picture_file.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Decodes the JPEG picture in `file` (read from its first byte) as 8-bit RGB.
rgb_image read_jpeg(picture_file& file);

}  // namespace zarnit
