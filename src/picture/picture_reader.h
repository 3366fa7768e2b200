#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/rgb_image.h"

namespace zarnit {

/// Loads a PNG, JPEG, GIF or BMP picture, told apart by its content, as 24-bit RGB.
/// Palette pictures come expanded through their palette; greyscale and 16-bit pictures
/// come as 8-bit RGB. A picture with an alpha channel or CMYK pixels is refused with
/// "not supported"; anything unreadable with an error naming the file.
rgb_image read_picture(const std::string& path);

/// The same for a picture file held in memory (an upload), named `name` in messages; the
/// same size limits apply.
rgb_image read_picture_bytes(const std::string& name, std::span<const std::uint8_t> bytes);

}  // namespace zarnit
