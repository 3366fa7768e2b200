#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Writes the picture as an 8-bit RGB PNG file, put in place only when complete (see
/// output_set); throws an error naming the file, with the system's reason, on failure.
void write_png(const std::string& path, const rgb_image& picture);

/// Writes the picture as PNG into an open file (of an output_set), which the caller closes.
void write_png(output_file& file, const rgb_image& picture);

/// The bytes of the PNG file that write_png writes for the picture.
std::vector<std::uint8_t> encode_png(const rgb_image& picture);

}  // namespace zarnit
