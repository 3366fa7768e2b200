#include "overlays/start_points.h"

#include <bit>

#include "common/error.h"

namespace zarnit::Spriteoverlays {
namespace {

// Bit x of the result is bit x + 1 of the row: every bit moves one column left.
field_row moved_left(const field_row& row, int columns) {
    field_row moved;
    for (int w = 0; w < field_row::words; ++w) {
        std::uint64_t value = row.word[w] >> columns;
        if (w + 1 < field_row::words) {
            value |= row.word[w + 1] << (64 - columns);
        }
        moved.word[w] = value;
    }
    return moved;
}

// Bit x of the result is bit x - 1 of the row.
field_row moved_right_by_one(const field_row& row) {
    field_row moved;
    for (int w = 0; w < field_row::words; ++w) {
        std::uint64_t value = row.word[w] << 1;
        if (w > 0) {
            value |= row.word[w - 1] >> 63;
        }
        moved.word[w] = value;
    }
    return moved;
}

field_row operator|(const field_row& a, const field_row& b) {
    field_row result;
    for (int w = 0; w < field_row::words; ++w) {
        result.word[w] = a.word[w] | b.word[w];
    }
    return result;
}

// Bit x set when a marked pixel lies in columns x to x + 23 of the row: the top row of a box
// starting at x reaches the colour.
field_row reach_of_top_row(const field_row& marks) {
    field_row within_2 = marks | moved_left(marks, 1);
    field_row within_4 = within_2 | moved_left(within_2, 2);
    field_row within_8 = within_4 | moved_left(within_4, 4);
    field_row within_16 = within_8 | moved_left(within_8, 8);
    return within_16 | moved_left(within_16, sprite_width - 16);
}

}  // namespace

bool field_row::any() const {
    for (std::uint64_t w : word) {
        if (w != 0) {
            return true;
        }
    }
    return false;
}

std::vector<field_marks> mark_all_colors(const problem_list& cells) {
    std::vector<field_marks> marks(palette_size);
    for (const problem_char& cell : cells) {
        check(cell.x() >= 0 && cell.y() >= 0 && cell.x() + cell.width <= screen_width &&
                  cell.y() + cell.height <= screen_height,
              "problem cell outside the 320 x 200 search field");
        for (int j = 0; j < cell.height; ++j) {
            for (int i = 0; i < cell.width; ++i) {
                int value = cell.get(i, j);
                if (value >= palette_size) {
                    throw error("problem cell pixel without a colour");
                }
                marks[value][cell.y() + j].set(cell.x() + i);
            }
        }
    }
    return marks;
}

std::vector<start_point> start_points_of(const field_marks& marks) {
    std::array<field_row, screen_height> top_row_reach;
    std::array<bool, screen_height> has_marks{};
    for (int y = 0; y < screen_height; ++y) {
        has_marks[y] = marks[y].any();
        if (has_marks[y]) {
            top_row_reach[y] = reach_of_top_row(marks[y]);
        }
    }
    std::vector<start_point> points;
    field_row no_marks;
    for (int y = 0; y < screen_height; ++y) {
        if (!has_marks[y]) {
            continue;  // The box's top row reaches nothing.
        }
        // Bit x set when column x holds a marked pixel in rows y to y + 20.
        field_row left_column_reach;
        for (int row = y; row < std::min(y + sprite_height, screen_height); ++row) {
            if (has_marks[row]) {
                left_column_reach = left_column_reach | marks[row];
            }
        }
        const field_row& above = (y > 0 && has_marks[y - 1]) ? top_row_reach[y - 1] : no_marks;
        field_row left_of = moved_right_by_one(left_column_reach);
        for (int w = 0; w < field_row::words; ++w) {
            std::uint64_t found = top_row_reach[y].word[w] & left_column_reach.word[w] &
                                  ~above.word[w] & ~left_of.word[w];
            while (found != 0) {
                int bit = std::countr_zero(found);
                points.push_back({w * 64 + bit, y});
                found &= found - 1;
            }
        }
    }
    return points;
}

std::vector<start_point> get_possible_startpoints(const problem_list& cells, int color) {
    check(color >= 0 && color < palette_size, "sprite colour out of range");
    return start_points_of(mark_all_colors(cells)[color]);
}

}  // namespace zarnit::Spriteoverlays
