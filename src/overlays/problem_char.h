#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cells/colorset.h"
#include "common/indexed_image.h"

namespace zarnit::Spriteoverlays {

/// One cell of the picture that holds more than two colours, with a private copy of its
/// pixels. The sprite search recolours copies only; the picture stays untouched until the
/// covered pixels are marked.
class problem_char {
public:
    static constexpr int max_side = 8;

    problem_char(int x, int y, int width, int height);

    /// Copies the cell's pixels from the picture.
    void init_from(const indexed_image& image);
    int x() const { return xpos; }
    int y() const { return ypos; }
    void set(int i, int j, int value);
    /// An independent copy with the same position, size and pixels.
    problem_char clone() const;
    /// The value of the last pixel, scanning columns left to right and each top to bottom,
    /// that is not `c`.
    int find_color_that_is_not(int c) const;
    int get(int i, int j) const { return colors[index(i, j)]; }
    /// Inside the overlap of the cell with the picture rectangle from (sx, sy) to
    /// (sx + last_dx, sy + last_dy), both ends included, turns every pixel `c` into `other`.
    void replace_color(int sx, int sy, int last_dx, int last_dy, int c, int other);
    /// The distinct colours of the cell; the cells of a quantised picture hold indices 0-15.
    colorset color_set() const;
    int color_count() const { return color_set().count(); }

    int xpos;
    int ypos;
    int width;
    int height;
    /// Pixel (i, j) is element i + 8 j.
    std::array<std::uint8_t, max_side * max_side> colors{};

private:
    static int index(int i, int j) { return i + max_side * j; }
};

using problem_list = std::vector<problem_char>;

/// True when the w x h pixels from (x, y) hold more than two distinct values; every value
/// counts, also no_color.
bool is_problem_char(const indexed_image& image, int x, int y, int w, int h);

/// The problem cells of the picture in reverse scanning order: the rightmost of the lowest
/// row first. Partial cells at the right and bottom edges are not examined.
problem_list find_initial_problem_chars(const indexed_image& image, int cell_width,
                                        int cell_height);

}  // namespace zarnit::Spriteoverlays
