#pragma once

#include <cstdint>
#include <string>

namespace zarnit {

/// Longest side of a picture the reader accepts, in pixels. The machine shows 320 x 200;
/// this leaves room for any scan or photo someone would bring down to that size.
inline constexpr std::int64_t max_picture_side = 16384;
/// Largest pixel count the reader accepts (64 Mi pixels, 192 MiB as `rgb_image`).
inline constexpr std::int64_t max_picture_pixels = std::int64_t{64} * 1024 * 1024;

/// Throws an error naming the file unless a picture of this size can be read: both sides at
/// least 1 and within the limits above. Readers call it as soon as the header is known,
/// before they allocate anything that grows with the picture.
void check_picture_size(const std::string& path, std::int64_t width, std::int64_t height);

}  // namespace zarnit
