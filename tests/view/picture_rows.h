#pragma once

#include <string>
#include <vector>

#include "common/indexed_image.h"
#include "view/cell_layout.h"

namespace zarnit::testing_support {

/// The picture as rows of hex digits, the form image_from_rows reads, so that a mismatch
/// shows where it lies.
inline std::vector<std::string> rows_of(const indexed_image& picture) {
    std::vector<std::string> rows;
    for (int y = 0; y < picture.height(); ++y) {
        std::string row;
        for (int x = 0; x < picture.width(); ++x) {
            int value = picture.at(x, y);
            row += value < 16 ? "0123456789abcdef"[value] : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

/// A layout of `columns` x `rows` cells showing the entries in order, or as `entries` says.
inline cell_layout simple_layout(int cell_width, int cell_height, int columns, int rows,
                                 std::vector<int> entries = {}) {
    cell_layout layout{cell_width, cell_height, columns, rows, std::move(entries)};
    if (layout.entry_of_cell.empty()) {
        for (int cell = 0; cell < columns * rows; ++cell) {
            layout.entry_of_cell.push_back(cell);
        }
    }
    return layout;
}

}  // namespace zarnit::testing_support
