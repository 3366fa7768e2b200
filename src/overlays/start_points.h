#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/c64.h"
#include "overlays/problem_char.h"

namespace zarnit::Spriteoverlays {

/// A picture position where a sprite box may start: its top-left pixel.
struct start_point {
    int x;
    int y;
    friend bool operator==(const start_point&, const start_point&) = default;
};

/// One row of the 320 x 200 search field, one bit per column (bit x of the row is bit
/// x % 64 of word x / 64).
struct field_row {
    static constexpr int words = (screen_width + 63) / 64;
    std::array<std::uint64_t, words> word{};

    void set(int x) { word[x / 64] |= std::uint64_t{1} << (x % 64); }
    bool test(int x) const { return (word[x / 64] >> (x % 64) & 1) != 0; }
    bool any() const;
};

/// The pixels of one colour inside the problem cells, one field row per picture row.
using field_marks = std::array<field_row, screen_height>;

/// The marks of every colour of the problem cells at once, indexed by colour.
std::vector<field_marks> mark_all_colors(const problem_list& cells);

/// The start points of one colour's marks, by ascending row and within a row by ascending
/// column. A position is one when the box's top row and left column both reach a marked
/// pixel, and moving the box up or left by one would not reach another in its new top row
/// or left column.
std::vector<start_point> start_points_of(const field_marks& marks);

/// The start points of `color` among the problem cells.
std::vector<start_point> get_possible_startpoints(const problem_list& cells, int color);

}  // namespace zarnit::Spriteoverlays
