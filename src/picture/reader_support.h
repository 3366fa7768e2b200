#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "picture/rgb_image.h"

namespace zarnit {

/// Throws the error for a picture file that its decoder could not read:
/// "path: cannot read FORMAT picture: reason", on one line.
[[noreturn]] void throw_unreadable(const std::string& path, const char* format,
                                   const std::string& reason);

/// Throws the error for pixels that the converter does not take (alpha, CMYK).
[[noreturn]] void throw_not_supported(const std::string& path);

/// A picture made from packed 8-bit RGB bytes, three per pixel, row by row.
rgb_image rgb_image_from_bytes(int width, int height, std::span<const std::uint8_t> bytes);

}  // namespace zarnit
