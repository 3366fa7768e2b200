#include "cells/unique_chars.h"

#include <algorithm>

namespace zarnit {

int c64charcompare(const c64char& a, const c64char& b) {
    std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        }
    }
    return 0;
}

charlist strip_duplicate_chars(const charlist& cells) {
    charlist sorted = cells;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const c64char& a, const c64char& b) { return c64charcompare(a, b) < 0; });
    // One cell of each run of equal cells survives; the result runs from the greatest down.
    charlist unique;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + 1 == sorted.size() || c64charcompare(sorted[i], sorted[i + 1]) != 0) {
            unique.push_back(std::move(sorted[i]));
        }
    }
    std::reverse(unique.begin(), unique.end());
    return unique;
}

int find_char_in_array(const c64char& cell, const charlist& unique_cells) {
    int position = 0;
    for (std::size_t i = 0; i < unique_cells.size(); ++i) {
        if (c64charcompare(cell, unique_cells[i]) == 0) {
            position = static_cast<int>(i);
        }
    }
    return position;
}

std::vector<int> calc_charmap(const charlist& cells, const charlist& unique_cells) {
    std::vector<int> map;
    map.reserve(cells.size());
    for (const c64char& cell : cells) {
        map.push_back(find_char_in_array(cell, unique_cells));
    }
    return map;
}

}  // namespace zarnit
