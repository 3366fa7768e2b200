#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/c64_picture.h"

namespace zarnit {

/// One of zarnit's raw output files of a picture: the suffix after the base name and the
/// bytes it holds (a view into the picture).
struct raw_file {
    std::string suffix;
    std::span<const std::uint8_t> bytes;
};

/// The raw files that zarnit writes for the picture, in the order it writes them: the
/// overlay sprites and their swap code, then the mode's files (".bin", "-v.bin", ...; the
/// two-frame modes' "1.bin" ... and the shared "-c.bin"), then the character map.
std::vector<raw_file> raw_files(const c64_picture& picture);

}  // namespace zarnit
