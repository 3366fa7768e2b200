// Encoders: hires, multicolor and FLI cells to the machine's bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace zarnit {

/// What an encoder makes of a cell list, one entry per cell in list order.
struct encoded_chars {
    /// Bitmap or sprite bytes (".bin").
    std::vector<std::uint8_t> bitmap;
    /// Screen RAM (hires and multicolor "-v.bin"; FLI: the eight screen RAMs). Empty for
    /// ESCOS blocks.
    std::vector<std::uint8_t> screen;
    /// Colour RAM ("-c.bin"), or the ESCOS blocks' sprite colours ("-c.bin", hires
    /// "-colors.bin"). Empty for hires characters.
    std::vector<std::uint8_t> color_ram;
};

}  // namespace zarnit
