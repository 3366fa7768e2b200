#pragma once

#include <cstddef>
#include <cstdint>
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

/// The distinct cells and the map of a picture, as strip_duplicate_chars and calc_charmap
/// give them, made in one pass over a sorted index instead of a sorted copy of every cell.
struct unique_cells {
    charlist cells;                 ///< the distinct cells, the greatest first
    std::vector<std::uint8_t> map;  ///< for every cell its position in `cells`
    bool too_many = false;          ///< more than `limit` distinct cells: both left empty
};

/// At most `limit` (at most 256) distinct cells; more set `too_many`.
unique_cells find_unique_cells(const charlist& cells, std::size_t limit);

}  // namespace zarnit
