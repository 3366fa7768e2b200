/*
 * Paints a character screen into a picture of colour indices, one cell at a time. The loop takes
 * each cell's screen code and colour, and the kind of screen decides which of two painters draws
 * it and with which colours. Both painters fetch their pixels through the same glyph lookup, so a
 * code without a glyph is treated alike in every mode.
 */
#include "view/char_renderer.h"

#include <cstddef>

namespace zarnit {
namespace {

// In ECM the two top bits of a screen code choose the background and the rest the glyph.
constexpr int ecm_glyph_mask = 0x3f;
// Colour RAM bit 3 makes a cell multicolor; the low three bits are its own colour.
constexpr int multicolor_cell_bit = 8;
constexpr int multicolor_cell_color = 7;

// A code past the last glyph gives a row of zero bits, which both painters show as background. The
// row itself is not checked and must lie within the glyph.
std::uint8_t glyph_row(const char_screen& screen, int code, int row) {
    if (code >= static_cast<int>(screen.glyphs.size())) {
        return 0;
    }
    return screen.glyphs[static_cast<std::size_t>(code)][static_cast<std::size_t>(row)];
}

// A multicolor cell's pixel pairs: %00 background, %01 $D022, %10 $D023, %11 colour RAM.
void draw_multicolor_cell(const char_screen& screen, int code, int color, int left, int top,
                          indexed_image& picture) {
    // Ordered so that the value of a bit pair is the index of its colour.
    int pair_colors[4] = {screen.backgrounds[0], screen.backgrounds[1], screen.backgrounds[2],
                          color & multicolor_cell_color};
    for (int row = 0; row < char_height; ++row) {
        std::uint8_t bits = glyph_row(screen, code, row);
        for (int pair = 0; pair < char_width / 2; ++pair) {
            // The leftmost pair sits in the top bits, so the shifts run 6, 4, 2, 0: the byte
            // %00011011 gives the values 0, 1, 2, 3.
            int value = (bits >> (6 - 2 * pair)) & 3;
            picture.set(left + 2 * pair, top + row, pair_colors[value]);
            picture.set(left + 2 * pair + 1, top + row, pair_colors[value]);
        }
    }
}

void draw_hires_cell(const char_screen& screen, int code, int foreground, int background, int left,
                     int top, indexed_image& picture) {
    for (int row = 0; row < char_height; ++row) {
        std::uint8_t bits = glyph_row(screen, code, row);
        for (int x = 0; x < char_width; ++x) {
            // Bit 7 is the leftmost pixel.
            bool set = (bits >> (char_width - 1 - x)) & 1;
            picture.set(left + x, top + row, set ? foreground : background);
        }
    }
}

}  // namespace

indexed_image render_char_screen(const char_screen& screen) {
    indexed_image picture(screen_width, screen_height);
    for (int cell = 0; cell < screen_cells; ++cell) {
        // Cells run row by row from the top left: with 40 columns, cell 41 is the second cell of
        // the second row, at pixel 8, 8.
        int left = cell % screen_columns * char_width;
        int top = cell / screen_columns * char_height;
        int code = screen.codes[static_cast<std::size_t>(cell)];
        // Colour RAM is four bits wide, so anything above them is dropped.
        int color = screen.colors[static_cast<std::size_t>(cell)] & 15;
        switch (screen.kind) {
            case char_screen_kind::hires:
                draw_hires_cell(screen, code, color, screen.backgrounds[0], left, top, picture);
                break;
            case char_screen_kind::multicolor:
                // The choice is made per cell, so hires and multicolor cells can stand side by
                // side: colour 10 gives a multicolor cell with own colour 2, colour 2 a hires cell
                // in colour 2.
                if (color & multicolor_cell_bit) {
                    draw_multicolor_cell(screen, code, color, left, top, picture);
                } else {
                    draw_hires_cell(screen, code, color & multicolor_cell_color,
                                    screen.backgrounds[0], left, top, picture);
                }
                break;
            case char_screen_kind::ecm:
                // Code $41 draws glyph 1 on background 1; the colour keeps all four bits here.
                draw_hires_cell(
                    screen, code & ecm_glyph_mask, color,
                    screen.backgrounds[static_cast<std::size_t>(code >> ecm_background_shift)],
                    left, top, picture);
                break;
        }
    }
    return picture;
}

}  // namespace zarnit
