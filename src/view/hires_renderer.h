#pragma once

#include <cstdint>
#include <vector>

#include "common/indexed_image.h"
#include "view/cell_layout.h"

namespace zarnit {

/// The picture that hires cells show. Each entry has one bitmap byte per pixel row, leftmost
/// pixel in bit 7, and one screen byte: a 1 bit shows its high nibble, a 0 bit its low one.
/// The sizes of `bitmap` and `screen` must fit the layout's entries.
indexed_image render_hires(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                           const std::vector<std::uint8_t>& screen);

}  // namespace zarnit
