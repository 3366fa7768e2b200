// Colour science: the palette, quantisation, CIELAB, CIEDE2000, linear light, blurred error.
#pragma once

#include <array>
#include <cstdint>

#include "common/indexed_image.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// The machine's 16 fixed colours, packed 0xRRGGBB, by colour index.
extern const std::array<std::uint32_t, 16> palette;

/// The packed RGB value of palette entry `index` (0-15); any other index is an error.
std::uint32_t get_c64_color(int index);

/// Weighted squared distance between a pixel and a packed palette colour.
double calc_error(rgb pixel, std::uint32_t color);

/// The RGB value of palette entry `index` (0-15); any other index is an error.
rgb get_c64_rgb(int index);

/// The picture in the RGB colours of the palette.
rgb_image palette_colors(const indexed_image& picture);

/// The colour index nearest to the pixel; ties go to the lowest index.
int find_closest_color(rgb pixel);

/// The picture with every pixel replaced by the index of its nearest palette colour.
indexed_image convert_to_64_colors(const rgb_image& picture);

}  // namespace zarnit
