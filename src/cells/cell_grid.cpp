#include "cells/cell_grid.h"

#include <string>

#include "common/error.h"

namespace zarnit {

namespace {

/// Appends the cell_width values of pixel row y, from column x0 rightwards.
void process_row(const indexed_image& image, int x0, int y, int cell_width, c64char& cell) {
    for (int j = 0; j < cell_width; ++j) {
        cell.push_back(static_cast<std::uint8_t>(image.at(x0 + j, y)));
    }
}

/// The cell whose top-left pixel is (x0, y0), its rows concatenated.
c64char process_char(const indexed_image& image, int x0, int y0, int cell_width, int cell_height) {
    c64char cell;
    cell.reserve(static_cast<std::size_t>(cell_width) * static_cast<std::size_t>(cell_height));
    for (int i = 0; i < cell_height; ++i) {
        process_row(image, x0, y0 + i, cell_width, cell);
    }
    return cell;
}

}  // namespace

charlist get_charlist(const indexed_image& image, int cell_width, int cell_height) {
    // A negative -y value reaches this point unchanged; it would give an empty or
    // nonsensical cell list, so it is refused here.
    if (cell_height < 0) {
        throw error("Cell height must be positive, not " + std::to_string(cell_height));
    }
    check(cell_height != 0, "cell height 0");
    if (image.height() % cell_height != 0) {
        throw error("Height is not a multiple of " + std::to_string(cell_height));
    }
    check(cell_width > 0, "cell width " + std::to_string(cell_width));
    if (image.width() % cell_width != 0) {
        throw error("Width is not a multiple of " + std::to_string(cell_width));
    }
    int rows = image.height() / cell_height;
    int cols = image.width() / cell_width;
    charlist cells;
    cells.reserve(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < cols; ++cx) {
            cells.push_back(
                process_char(image, cx * cell_width, cy * cell_height, cell_width, cell_height));
        }
    }
    return cells;
}

}  // namespace zarnit
