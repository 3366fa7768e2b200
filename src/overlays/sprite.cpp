#include "overlays/sprite.h"

#include <algorithm>

#include "overlays/problem_char.h"

namespace zarnit::Spriteoverlays {

void sprite::init_from(const indexed_image& image) {
    for (int px = m_x; px < m_x + sprite_width; ++px) {
        for (int py = m_y; py < m_y + sprite_height; ++py) {
            if (px < 0 || py < 0 || px >= image.width() || py >= image.height()) {
                continue;
            }
            int cell_x = px / char_width * char_width;
            int cell_y = py / char_height * char_height;
            // A partial cell at the right or bottom edge is judged on the pixels it has.
            int w = std::min(char_width, image.width() - cell_x);
            int h = std::min(char_height, image.height() - cell_y);
            if (is_problem_char(image, cell_x, cell_y, w, h) && image.at(px, py) == c) {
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
                used = j;
            }
        }
    }
    return used + 1;
}

void sprite::dump(output_file& out) const {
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

void sprite::pull_up() {
    --m_y;
    for (int i = 0; i < sprite_width; ++i) {
        for (int j = sprite_height - 1; j >= 1; --j) {
            pixels[index(i, j)] = pixels[index(i, j - 1)];
        }
        pixels[index(i, 0)] = 0;
    }
}

void sprite::pull_up_to(int target) {
    while (m_y > target && bottom_row_is_empty()) {
        pull_up();
    }
}

}  // namespace zarnit::Spriteoverlays
