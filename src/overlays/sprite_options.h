#pragma once

#include <vector>

#include "common/c64.h"
#include "overlays/problem_char.h"

namespace zarnit::Spriteoverlays {

/// A candidate sprite: its colour and the top-left pixel of its 24 x 21 box.
struct sprite_option {
    int color = 0;
    int x = 0;
    int y = 0;
    friend bool operator==(const sprite_option&, const sprite_option&) = default;
};

/// The chosen sprite and what it leaves: `left_over` is empty or holds exactly one list,
/// the problem cells still unsolved.
struct search_result {
    sprite_option best;
    std::vector<problem_list> left_over;
};

/// The overlap test of the search: true unless the 8 x 8 cell lies wholly left of, right of,
/// above or more than 23 rows below the box. The row test uses the box width, so a cell 21 to
/// 23 rows below the box's top counts as met although the box recolours nothing in it.
inline bool box_meets_cell(const sprite_option& option, int cell_x, int cell_y) {
    constexpr int cell_reach = char_width - 1;
    constexpr int box_reach = sprite_width - 1;
    return !(cell_x + cell_reach < option.x || cell_y + cell_reach < option.y ||
             cell_x > option.x + box_reach || cell_y > option.y + box_reach);
}

/// Every sprite option of the problem cells: colours by descending index, within a colour
/// the start points by ascending row and within a row by ascending column.
std::vector<sprite_option> get_sprite_options(const problem_list& cells);

/// The problem cells that remain when the sprite is placed, in reverse list order. Cells the
/// box does not meet stay as they are; the others are recoloured copies, dropped once they
/// hold two colours or fewer.
problem_list apply_sprite_option(const problem_list& cells, const sprite_option& option);

/// The option that leaves the fewest problem cells: the last one tried that solves every
/// cell, else the first one tried with the fewest left. Colour 0 at (0, 0) with nothing
/// left when there is no option.
search_result handle_problem_chars(const problem_list& cells);

}  // namespace zarnit::Spriteoverlays
