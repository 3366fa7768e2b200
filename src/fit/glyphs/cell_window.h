// The window of pixels that a character cell's glyph touches through the eye's blur: the
// cell and a border of `reach` pixels around it.
#pragma once

#include <array>
#include <cstddef>

#include "common/c64.h"

namespace zarnit::cell_window {

/// A cell's pixels reach this far into its neighbours through the blur.
constexpr int reach = 2;
constexpr int window = char_width + 2 * reach;
constexpr int window_pixels = window * window;
using window_values = std::array<float, window_pixels>;

/// Calls visit(p, i) for each pixel of `cell`'s window that lies on the screen (`width` x
/// `height` pixels, `width / char_width` cells a row): p its place in the window, row by row,
/// and i its index in the screen.
template <typename Visit>
void for_each_pixel(int cell, int width, int height, Visit visit) {
    int columns = width / char_width;
    int left = cell % columns * char_width - reach;
    int top = cell / columns * char_height - reach;
    for (int v = 0; v < window; ++v) {
        int y = top + v;
        if (y < 0 || y >= height) {
            continue;
        }
        for (int u = 0; u < window; ++u) {
            int x = left + u;
            if (x >= 0 && x < width) {
                visit(v * window + u, static_cast<std::size_t>(y) * width + x);
            }
        }
    }
}

}  // namespace zarnit::cell_window
