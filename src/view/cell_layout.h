#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "view/view_settings.h"

namespace zarnit {

/// Where the cells of a picture stand and which stored entry each one shows. The data files
/// hold entries in the order of the cells (rows of cells from the top, each from the left);
/// with unique cells they hold each distinct cell once and the map file tells which goes
/// where.
struct cell_layout {
    int cell_width = 0;   ///< in picture pixels: 8 for characters, 24 for sprite blocks
    int cell_height = 0;  ///< in pixel rows
    int columns = 0;
    int rows = 0;
    std::vector<int> entry_of_cell;  ///< one per cell, in production order

    int width() const { return columns * cell_width; }
    int height() const { return rows * cell_height; }
    int entry_at(int column, int row) const { return entry_of_cell[row * columns + column]; }
};

/// The cell width that zarnit cuts with: 24 for ESCOS sprite blocks, else 8.
int cell_width_of(const conversion_options& conversion);
/// The cell height that zarnit cuts with: -y when given, else 21 for ESCOS, else 8.
int cell_height_of(const conversion_options& conversion);

/// The layout of a picture whose data files hold `entries` entries. The picture's width comes
/// from -width (halved with -e, as zarnit halves the picture); the number of cells from the
/// entries, or with -u from the map file `map_path`, whose values must name stored entries.
cell_layout make_cell_layout(const view_settings& view, std::size_t entries,
                             const std::string& map_path);

}  // namespace zarnit
