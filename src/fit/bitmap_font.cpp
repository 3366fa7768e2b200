/*
 * Draws short labels straight into a picture from a glyph table held in the code, so no font file
 * is loaded. For every character draw_text looks up its glyph by linear search, walks the rows and
 * columns of bits, and paints each set bit as a filled square. Unset bits leave the picture as it
 * was, so text has no background of its own.
 */
#include "fit/bitmap_font.h"

#include <array>
#include <cstdint>

namespace zarnit {
namespace {

// One glyph: five rows of three bits, the leftmost pixel in bit 2.
struct glyph {
    char letter;
    // Top row first. A row value of 6 is binary 110 and lights the left and middle columns; 5 is
    // 101 and lights the two outer ones.
    std::array<std::uint8_t, font_height> rows;
};

// clang-format off
constexpr glyph glyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}},
    {'3', {7, 1, 7, 1, 7}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}},
    {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}}, {'8', {7, 5, 7, 5, 7}},
    {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {'-', {0, 0, 7, 0, 0}},
    {':', {0, 2, 0, 2, 0}}, {'a', {2, 5, 7, 5, 5}}, {'b', {6, 5, 6, 5, 6}},
    {'c', {3, 4, 4, 4, 3}}, {'d', {6, 5, 5, 5, 6}}, {'e', {7, 4, 6, 4, 7}},
    {'f', {7, 4, 6, 4, 4}}, {'g', {3, 4, 5, 5, 3}}, {'h', {5, 5, 7, 5, 5}},
    {'i', {7, 2, 2, 2, 7}}, {'j', {1, 1, 1, 5, 2}}, {'k', {5, 5, 6, 5, 5}},
    {'l', {4, 4, 4, 4, 7}}, {'m', {5, 7, 7, 5, 5}}, {'n', {6, 5, 5, 5, 5}},
    {'o', {2, 5, 5, 5, 2}}, {'p', {6, 5, 6, 4, 4}}, {'q', {2, 5, 5, 6, 3}},
    {'r', {6, 5, 6, 5, 5}}, {'s', {3, 4, 2, 1, 6}}, {'t', {7, 2, 2, 2, 2}},
    {'u', {5, 5, 5, 5, 7}}, {'v', {5, 5, 5, 5, 2}}, {'w', {5, 5, 7, 7, 5}},
    {'x', {5, 5, 2, 5, 5}}, {'y', {5, 5, 2, 2, 2}}, {'z', {7, 1, 2, 4, 7}},
};
// clang-format on

const glyph* find_glyph(char letter) {
    for (const glyph& g : glyphs) {
        if (g.letter == letter) {
            return &g;
        }
    }
    // Null tells draw_text to leave this position blank.
    return nullptr;
}

}  // namespace

void draw_text(rgb_image& picture, int x, int y, const std::string& text, rgb color, int scale) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const glyph* g = find_glyph(text[i]);
        if (g == nullptr) {
            continue;
        }
        // The offset comes from the character's index, so a character without a glyph still takes
        // up its width. At scale 2 the third character starts at x + 2 * 4 * 2 = x + 16.
        int left = x + static_cast<int>(i) * font_advance * scale;
        for (int row = 0; row < font_height; ++row) {
            for (int column = 0; column < 3; ++column) {
                // The shift binds tighter than the &, so this tests one bit: column 0 reads bit 2,
                // column 2 reads bit 0.
                if (!(g->rows[row] >> (2 - column) & 1)) {
                    continue;
                }
                for (int dy = 0; dy < scale; ++dy) {
                    for (int dx = 0; dx < scale; ++dx) {
                        int px = left + column * scale + dx;
                        int py = y + row * scale + dy;
                        // Tested for each pixel, so a letter lying partly outside still shows its
                        // inner part, and negative x or y is allowed.
                        if (px >= 0 && py >= 0 && px < picture.width && py < picture.height) {
                            picture.set(px, py, color);
                        }
                    }
                }
            }
        }
    }
}

}  // namespace zarnit
