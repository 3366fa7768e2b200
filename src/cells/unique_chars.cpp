/*
 * Reduces a cell list to its distinct cells and maps each cell to its position among them. Two
 * routes give the same order: strip_duplicate_chars sorts a copy and calc_charmap then searches
 * the result for each cell, while find_unique_cells sorts positions and derives both results from
 * the runs. c64charcompare decides order and equality in both, so changing it shifts cell lists
 * and map values alike.
 */
#include "cells/unique_chars.h"

#include <algorithm>
#include <numeric>

namespace zarnit {

int c64charcompare(const c64char& a, const c64char& b) {
    std::size_t length = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < length; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
        }
    }
    // Cells that agree over the shorter length count as equal. Sorting therefore needs cells of
    // one size: an empty cell would equal two cells that differ from each other.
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
            // Moving the cell out is possible because later comparisons read only the elements
            // after it.
            unique.push_back(std::move(sorted[i]));
        }
    }
    std::reverse(unique.begin(), unique.end());
    return unique;
}

int find_char_in_array(const c64char& cell, const charlist& unique_cells) {
    int position = 0;
    // The scan runs to the end, so that the last match wins.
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

unique_cells find_unique_cells(const charlist& cells, std::size_t limit) {
    // Positions sorted as strip_duplicate_chars sorts the cells; equal cells stay together.
    std::vector<std::uint32_t> order(cells.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&cells](std::uint32_t a, std::uint32_t b) {
        return c64charcompare(cells[a], cells[b]) < 0;
    });
    // Runs of equal cells, smallest first; the unique list runs the other way.
    std::vector<std::size_t> run_starts;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || c64charcompare(cells[order[i - 1]], cells[order[i]]) != 0) {
            // Tested before the push, so exactly `limit` runs are accepted.
            if (run_starts.size() == limit) {
                unique_cells refused;
                refused.too_many = true;
                return refused;
            }
            run_starts.push_back(i);
        }
    }
    unique_cells unique;
    unique.map.resize(cells.size());
    std::size_t runs = run_starts.size();
    for (std::size_t run = 0; run < runs; ++run) {
        std::size_t end = run + 1 < runs ? run_starts[run + 1] : order.size();
        // Runs ascend while positions descend: of 3 runs, run 0 gets position 2 and run 2 gets 0.
        // The byte is why `limit` may not exceed 256.
        std::uint8_t position = static_cast<std::uint8_t>(runs - 1 - run);
        for (std::size_t i = run_starts[run]; i < end; ++i) {
            unique.map[order[i]] = position;
        }
    }
    for (std::size_t run = runs; run-- > 0;) {
        unique.cells.push_back(cells[order[run_starts[run]]]);
    }
    return unique;
}

}  // namespace zarnit
