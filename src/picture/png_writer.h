#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace zarnit {

/// Writes the picture as an 8-bit RGB PNG file; throws an error naming the file on failure.
void write_png(const std::string& path, const rgb_image& picture);

/// The bytes of the PNG file that write_png writes for the picture.
std::vector<std::uint8_t> encode_png(const rgb_image& picture);

}  // namespace zarnit
