#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/staged_file.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Writes the picture as an 8-bit RGB PNG file, put in place only when complete (see
/// staged_file); throws an error naming the file, with the system's reason, on failure.
void write_png(const std::string& path, const rgb_image& picture);

/// Writes the picture as PNG into a staged file, which the caller then commits.
void write_png(staged_file& file, const rgb_image& picture);

/// The bytes of the PNG file that write_png writes for the picture.
std::vector<std::uint8_t> encode_png(const rgb_image& picture);

}  // namespace zarnit
