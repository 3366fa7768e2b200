// Pictures: reading PNG, JPEG, GIF and BMP files, and writing PNG.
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

/// The least size a caller needs of a picture: a JPEG is then decoded at the smallest of
/// libjpeg's DCT scales (1/8, 1/4, 1/2 or whole) that still gives at least this many pixels
/// both ways, which is far faster and smaller for camera pictures. 0 means the whole size.
struct decode_size {
    int width = 0;
    int height = 0;
};

/// As read_picture, decoding JPEG pictures no larger than `at_least` needs; the other
/// formats come whole.
rgb_image read_picture(const std::string& path, decode_size at_least);

/// The same for a picture file held in memory (an upload), named `name` in messages; the
/// same size limits apply.
rgb_image read_picture_bytes(const std::string& name, std::span<const std::uint8_t> bytes,
                             decode_size at_least = {});

}  // namespace zarnit
