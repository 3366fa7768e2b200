#pragma once

#include <vector>

#include "cells/cell_grid.h"

namespace zarnit {

/// Negative, zero or positive as `a` sorts before, equal to or after `b`: the values at the
/// first position where the cells differ decide.
int c64charcompare(const c64char& a, const c64char& b);

/// The distinct cells, the greatest first.
charlist strip_duplicate_chars(const charlist& cells);

/// The last position of `cell` in `unique_cells`; 0 when it is not there.
int find_char_in_array(const c64char& cell, const charlist& unique_cells);

/// For every cell, in order, its position in `unique_cells`.
std::vector<int> calc_charmap(const charlist& cells, const charlist& unique_cells);

}  // namespace zarnit
