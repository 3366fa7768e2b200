/*
 * Finds the cells of a picture with more than two distinct values and gives each its own pixel
 * copy to recolour. find_initial_problem_chars tests the picture cell by cell and fills a
 * problem_char for each hit. From then on, changes go through set, which keeps stored values
 * between 0 and no_color.
 */
#include "overlays/problem_char.h"

#include <algorithm>
#include <bitset>

#include "common/error.h"

namespace zarnit::Spriteoverlays {

problem_char::problem_char(int x, int y, int width, int height)
    : xpos(x), ypos(y), width(width), height(height) {
    // Pixels are stored with a fixed stride of 8 in 64 elements, so a larger side would run into
    // other rows or past the array. All pixels are 0 until init_from or set fills them.
    check(width > 0 && width <= max_side && height > 0 && height <= max_side,
          "problem cells hold at most 8 x 8 pixels");
}

void problem_char::init_from(const indexed_image& image) {
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            set(i, j, image.at(xpos + i, ypos + j));
        }
    }
}

void problem_char::set(int i, int j, int value) {
    // Runs for every pixel copied: no message is built unless the check fails.
    if (value < 0 || value > no_color) {
        throw error("problem cell value out of range");
    }
    colors[index(i, j)] = static_cast<std::uint8_t>(value);
}

problem_char problem_char::clone() const {
    problem_char copy(xpos, ypos, width, height);
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            copy.set(i, j, get(i, j));
        }
    }
    return copy;
}

int problem_char::find_color_that_is_not(int c) const {
    // Starting from c lets the check below recognise a cell in which no other value turned up.
    int found = c;
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < height; ++j) {
            if (get(i, j) != c) {
                found = get(i, j);
            }
        }
    }
    check(found != c, "problem cell with a single colour");
    return found;
}

// The rectangle is clipped in cell coordinates. For a cell at x = 96, sx = 100 and last_dx = 23,
// columns 4 to min(27, 7) = 7 are visited; without an overlap the start exceeds the end and
// nothing changes.
void problem_char::replace_color(int sx, int sy, int last_dx, int last_dy, int c, int other) {
    int dx = sx - xpos;
    int dy = sy - ypos;
    for (int j = std::max(0, dy); j <= std::min(dy + last_dy, height - 1); ++j) {
        for (int i = std::max(0, dx); i <= std::min(dx + last_dx, width - 1); ++i) {
            if (get(i, j) == c) {
                set(i, j, other);
            }
        }
    }
}

colorset problem_char::color_set() const {
    colorset set;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            // is_problem_char counts such a value like any other, but it has no place in a colour
            // set, so color_count stops on it too.
            if (get(i, j) >= palette_size) {
                throw error("problem cell pixel without a colour");
            }
            set.add(get(i, j));
        }
    }
    return set;
}

bool is_problem_char(const indexed_image& image, int x, int y, int w, int h) {
    std::bitset<no_color + 1> seen;
    int distinct = 0;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            int value = image.at(i, j);
            // The bitset lookup is not range-checked, so the picture's values must lie between 0
            // and no_color.
            if (!seen[value]) {
                seen[value] = true;
                if (++distinct > 2) {
                    return true;
                }
            }
        }
    }
    return false;
}

problem_list find_initial_problem_chars(const indexed_image& image, int cell_width,
                                        int cell_height) {
    problem_list found;
    // Integer division drops partial cells: a width of 325 with cells of 8 gives 40 columns, and
    // the last 5 pixels are skipped.
    int rows = image.height() / cell_height;
    int columns = image.width() / cell_width;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < columns; ++k) {
            if (is_problem_char(image, k * cell_width, r * cell_height, cell_width, cell_height)) {
                problem_char cell(k * cell_width, r * cell_height, cell_width, cell_height);
                cell.init_from(image);
                found.push_back(cell);
            }
        }
    }
    // Newest first: the rightmost problem cell of the lowest row leads the list.
    std::reverse(found.begin(), found.end());
    return found;
}

}  // namespace zarnit::Spriteoverlays
