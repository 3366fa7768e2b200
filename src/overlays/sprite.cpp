/*
 * Cuts one overlay sprite out of the picture and turns it into hardware sprite data. Filling
 * copies pixels of the sprite's colour from problem cells into a box of flags, which removal,
 * measuring and dumping then read. Removal writes no_color into the same picture that filling
 * judges, so sprites have to be filled before pixels are removed. Pulling up changes position and
 * flags together.
 */
#include "overlays/sprite.h"

#include <algorithm>

#include "overlays/problem_char.h"

namespace zarnit::Spriteoverlays {

namespace {

// The box meets at most 4 x 4 cells; each is judged once.
constexpr int box_cells = 4;

struct problem_cells_of_box {
    int first_column;
    int first_row;
    std::array<bool, box_cells * box_cells> problem{};

    // Needs a picture pixel inside the box with no negative coordinate. With the box at x 5,
    // first_column is 0 and its last pixel, x 28, falls in column 3, the last one held.
    bool at(int px, int py) const {
        return problem[(py / char_height - first_row) * box_cells + px / char_width - first_column];
    }
};

problem_cells_of_box judge_cells(const indexed_image& image, int box_x, int box_y) {
    // Clamped because a box may start left of or above the picture, where no cell exists.
    problem_cells_of_box cells{std::max(0, box_x) / char_width, std::max(0, box_y) / char_height};
    for (int row = 0; row < box_cells; ++row) {
        for (int column = 0; column < box_cells; ++column) {
            int cell_x = (cells.first_column + column) * char_width;
            int cell_y = (cells.first_row + row) * char_height;
            if (cell_x >= image.width() || cell_y >= image.height()) {
                continue;
            }
            // A partial cell at the right or bottom edge is judged on the pixels it has.
            int w = std::min(char_width, image.width() - cell_x);
            int h = std::min(char_height, image.height() - cell_y);
            cells.problem[row * box_cells + column] = is_problem_char(image, cell_x, cell_y, w, h);
        }
    }
    return cells;
}

}  // namespace

void sprite::init_from(const indexed_image& image) {
    problem_cells_of_box cells = judge_cells(image, m_x, m_y);
    for (int px = m_x; px < m_x + sprite_width; ++px) {
        for (int py = m_y; py < m_y + sprite_height; ++py) {
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) {
                continue;
            }
            if (cells.at(px, py) && image.at(px, py) == c) {
                pixels[index(px - m_x, py - m_y)] = 1;
            }
        }
    }
}

void sprite::remove_from(indexed_image& image) const {
    for (int j = 0; j < sprite_height; ++j) {
        for (int i = 0; i < sprite_width; ++i) {
            int px = m_x + i;
            int py = m_y + j;
            if (px >= 0 && py >= 0 && px < image.width() && py < image.height() &&
                pixels[index(i, j)] == 1) {
                image.set(px, py, no_color);
            }
        }
    }
}

int sprite::height() const {
    int used = 0;
    for (int j = 0; j < sprite_height; ++j) {
        for (int i = 0; i < sprite_width; ++i) {
            if (pixels[index(i, j)] == 1) {
                // The last used row wins: pixels in rows 3 and 9 leave 9, so the height is 10.
                used = j;
            }
        }
    }
    return used + 1;
}

void sprite::dump(std::vector<std::uint8_t>& out) const {
    int byte = 0;
    int bits = 0;
    for (int j = 0; j < sprite_height; ++j) {
        for (int i = 0; i < sprite_width; ++i) {
            // The leftmost pixel of each byte ends in its most significant bit.
            byte = (byte << 1) | pixels[index(i, j)];
            if (++bits == 8) {
                write_char(out, byte);
                byte = 0;
                bits = 0;
            }
        }
    }
    // Each row fills exactly three bytes, so 21 rows give 63 and this one completes the block of
    // 64.
    write_char(out, 0);
}

bool sprite::bottom_row_is_empty() const {
    for (int i = 0; i < sprite_width; ++i) {
        if (pixels[index(i, sprite_height - 1)] != 0) {
            return false;
        }
    }
    return true;
}

// Overwrites the bottom row, so a pixel there would be lost; pull_up_to tests for that first.
void sprite::pull_up() {
    --m_y;
    for (int i = 0; i < sprite_width; ++i) {
        // Runs from the bottom up so that each row is read before it is overwritten.
        for (int j = sprite_height - 1; j >= 1; --j) {
            pixels[index(i, j)] = pixels[index(i, j - 1)];
        }
        pixels[index(i, 0)] = 0;
    }
}

void sprite::pull_up_to(int target) {
    // From row 50 with target 45 and row 17 the lowest used, three pulls reach 47, where the
    // bottom row is occupied.
    while (m_y > target && bottom_row_is_empty()) {
        pull_up();
    }
}

}  // namespace zarnit::Spriteoverlays
