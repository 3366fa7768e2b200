/*
 * Finds the sprite colour and position that leave the fewest cells with more than two colours. For
 * each colour in use, a grid of its pixels yields start points, which become options; each option
 * is tried on copies of the cells, and the best is kept with the cells it leaves. The input list
 * stays unchanged, so a caller can feed left_over back in to place the next sprite. The order of
 * the options matters, since it settles ties.
 */
#pragma once

// A straightforward, deliberately slow sprite search: one 321 x 201 mark grid per colour
// with its row and column passes, and every option applied to cloned cells. The tests and
// the benchmark compare the fast search of src/overlays against it.

#include <algorithm>
#include <vector>

#include "overlays/problem_char.h"
#include "overlays/sprite_options.h"
#include "overlays/start_points.h"

namespace zarnit::literal_search {

using Spriteoverlays::problem_char;
using Spriteoverlays::problem_list;
using Spriteoverlays::search_result;
using Spriteoverlays::sprite_option;
using Spriteoverlays::start_point;

// The extra column and row take the writes to x + 1 and y + 1 at the far edges.
constexpr int grid_width = 321;
constexpr int grid_height = 201;
constexpr int marked = 8;
constexpr int row_reach = 1;
constexpr int column_reach = 2;
constexpr int blocked = 4;

// A start point has a mark among the 24 columns from x on in its row and among the 21 rows from y
// on in its column, while the same spans one row up and one column left have none. A lone mark at
// (10, 5) gives only (10, 5): its value is 8 + 1 + 2 = 11, and 11 % 8 is 3.
inline std::vector<start_point> startpoints_of_grid(std::vector<int> grid) {
    auto at = [&grid](int x, int y) -> int& { return grid[x + grid_width * y]; };
    for (int y = 199; y >= 0; --y) {
        int n = 0;
        for (int x = 319; x >= 0; --x) {
            if (at(x, y) != 0) {
                n = 24;
            }
            if (n != 0) {
                at(x, y) |= row_reach;
                at(x, y + 1) |= blocked;
                --n;
            }
        }
    }
    for (int x = 319; x >= 0; --x) {
        int n = 0;
        for (int y = 199; y >= 0; --y) {
            if ((at(x, y) & marked) != 0) {
                n = 21;
            }
            if (n != 0) {
                at(x, y) |= column_reach;
                // The assignment drops the mark too; column x + 1 was scanned before, so no later
                // step needs it.
                at(x + 1, y) = blocked;
                --n;
            }
        }
    }
    std::vector<start_point> points;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            if (at(x, y) % 8 == 3) {
                points.push_back({x, y});
            }
        }
    }
    return points;
}

inline std::vector<start_point> get_possible_startpoints(const problem_list& cells, int c) {
    std::vector<int> grid(grid_width * grid_height, 0);
    for (const problem_char& cell : cells) {
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                if (cell.get(i, j) == c) {
                    grid[cell.x() + i + grid_width * (cell.y() + j)] = marked;
                }
            }
        }
    }
    return startpoints_of_grid(std::move(grid));
}

inline std::vector<sprite_option> get_sprite_options(const problem_list& cells) {
    std::vector<bool> used(16, false);
    for (const problem_char& cell : cells) {
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                used[cell.get(i, j)] = true;
            }
        }
    }
    // Each colour, examined in ascending order, goes in front of the ones before it.
    std::vector<sprite_option> options;
    for (int c = 0; c < 16; ++c) {
        if (!used[c]) {
            continue;
        }
        std::vector<sprite_option> of_color;
        for (start_point p : literal_search::get_possible_startpoints(cells, c)) {
            of_color.push_back({c, p.x, p.y});
        }
        options.insert(options.begin(), of_color.begin(), of_color.end());
    }
    return options;
}

inline problem_list apply_sprite_option(const problem_list& cells, const sprite_option& o) {
    problem_list result;
    for (const problem_char& cell : cells) {
        if (cell.x() + 7 < o.x || cell.y() + 7 < o.y || cell.x() > o.x + 23 ||
            cell.y() > o.y + 23) {
            result.insert(result.begin(), cell);
            continue;
        }
        problem_char copy = cell.clone();
        // Covered pixels take a colour the cell already has, so the count falls by one when the
        // box holds all its pixels of o.color.
        int other = copy.find_color_that_is_not(o.color);
        copy.replace_color(o.x, o.y, 23, 20, o.color, other);
        if (copy.color_count() > 2) {
            result.insert(result.begin(), copy);
        }
    }
    return result;
}

inline search_result handle_problem_chars(const problem_list& cells) {
    search_result result{{0, 0, 0}, {}};
    std::size_t best_count = 100000;
    for (const sprite_option& option : literal_search::get_sprite_options(cells)) {
        problem_list remaining = literal_search::apply_sprite_option(cells, option);
        // A later full solution replaces an earlier one, while the strict comparison below keeps
        // the first of equal partial ones: counts 3, 2, 2 pick the second option, and 3, 0, 1, 0
        // the fourth.
        if (remaining.empty()) {
            result.best = option;
            result.left_over.clear();
            best_count = 0;
        } else if (remaining.size() < best_count) {
            result.best = option;
            result.left_over = {remaining};
            best_count = remaining.size();
        }
    }
    return result;
}

}  // namespace zarnit::literal_search
