#pragma once

#include <cstdint>
#include <vector>

#include "common/indexed_image.h"
#include "view/cell_layout.h"

namespace zarnit {

/// The colours an ESCOS picture shows besides each block's own sprite colour.
struct escos_colors {
    int background = 0;      ///< where a sprite is transparent
    int shared_color_1 = 0;  ///< $d025, bit pair %01 of multicolor sprites
    int shared_color_2 = 1;  ///< $d026, bit pair %11 of multicolor sprites
};

/// Hires sprite blocks: three bytes per pixel row, a 1 bit shows the block's colour byte, a 0
/// bit leaves the background visible.
indexed_image render_escos_hires(const cell_layout& layout, const std::vector<std::uint8_t>& blocks,
                                 const std::vector<std::uint8_t>& block_colors,
                                 const escos_colors& colors);

/// Multicolor sprite blocks: bit pairs %00 background, %01 and %11 the shared colours, %10 the
/// block's own colour; each pair two pixels wide.
indexed_image render_escos_multicolor(const cell_layout& layout,
                                      const std::vector<std::uint8_t>& blocks,
                                      const std::vector<std::uint8_t>& block_colors,
                                      const escos_colors& colors);

/// The picture with every pixel row shown twice, as vertically expanded sprites show it.
indexed_image stretch_vertically(const indexed_image& picture);

}  // namespace zarnit
