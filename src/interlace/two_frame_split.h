// Interlace: the Asslace preparation, the two-frame split and the shared colour RAM merge.
#pragma once

#include "cells/cell_grid.h"

namespace zarnit {

/// The two frame cells of one interlace cell.
struct frame_pair {
    c64char frame1;
    c64char frame2;
};

/// Splits a cell: frame 1 gets the pixels of the even columns, frame 2 those of the odd
/// columns, each doubled horizontally so that both are multicolor cells of the same size.
/// Stops with "Error" when the cell has an odd number of pixels.
frame_pair split(const c64char& cell);

/// Splits a cell and appends its frame cells to the ends of the two frame lists.
void handle(const c64char& cell, charlist& frame1, charlist& frame2);

}  // namespace zarnit
