// Cells: the cell grid, colour sets, the background searches and unique cells.
#pragma once

#include <cstdint>
#include <vector>

#include "common/indexed_image.h"

namespace zarnit {

/// One cell: cell_width x cell_height colour values, the top row first, each row from the left.
using c64char = std::vector<std::uint8_t>;
/// The cells of a picture or frame in production order: rows of cells from the top, each
/// row from the left.
using charlist = std::vector<c64char>;

/// Cuts the picture into its cells; stops when the height (tested first) or the width is
/// not a whole multiple of the cell size.
charlist get_charlist(const indexed_image& image, int cell_width, int cell_height);

}  // namespace zarnit
