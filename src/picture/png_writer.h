#pragma once

#include <string>

#include "picture/rgb_image.h"

namespace zarnit {

/// Writes the picture as an 8-bit RGB PNG file; throws an error naming the file on failure.
void write_png(const std::string& path, const rgb_image& picture);

}  // namespace zarnit
