#pragma once

#include <cstdint>
#include <vector>

#include "common/indexed_image.h"
#include "view/cell_layout.h"

namespace zarnit {

/// The colour that a multicolor bit pair shows: %00 the background, %01 the screen byte's
/// high nibble, %10 its low nibble, %11 the colour RAM, which keeps only a low nibble.
int multicolor_pair_color(int pair, int background, int screen_byte, int color_ram_byte);

/// The picture that multicolor cells show, each bit pair as two equal pixels. Each entry has
/// one bitmap byte per pixel row, one screen byte and one colour RAM byte.
indexed_image render_multicolor(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                                const std::vector<std::uint8_t>& screen,
                                const std::vector<std::uint8_t>& color_ram, int background);

}  // namespace zarnit
