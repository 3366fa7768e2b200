/*
 * Draws multicolor cells, where two bits choose among four colour sources and each choice fills
 * two pixels. The pair lookup is a function of its own because the FLI renderer uses it too, with
 * a screen byte per pixel row.
 */
#include "view/multicolor_renderer.h"

namespace zarnit {

int multicolor_pair_color(int pair, int background, int screen_byte, int color_ram_byte) {
    switch (pair) {
        case 0b00:
            return background;
        case 0b01:
            return screen_byte >> 4;
        case 0b10:
            return screen_byte & 0x0F;
        default:
            // The colour RAM is four bits wide: the 255 that marks a cell without colour RAM
            // colour arrives there as 15.
            return color_ram_byte & 0x0F;
    }
}

indexed_image render_multicolor(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                                const std::vector<std::uint8_t>& screen,
                                const std::vector<std::uint8_t>& color_ram, int background) {
    indexed_image picture(layout.width(), layout.height());
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            std::size_t entry = static_cast<std::size_t>(layout.entry_at(column, row));
            for (int y = 0; y < layout.cell_height; ++y) {
                int bits = bitmap[entry * layout.cell_height + y];
                for (int x = 0; x < char_width; ++x) {
                    // Clearing the low bit of x gives both pixels of a pair the same shift: x = 2
                    // and x = 3 both shift by 4. For the byte $1B, %00011011, the four pairs from
                    // the left are 0, 1, 2 and 3.
                    int pair = (bits >> (6 - (x & ~1))) & 3;
                    picture.set(column * char_width + x, row * layout.cell_height + y,
                                multicolor_pair_color(pair, background, screen[entry],
                                                      color_ram[entry]));
                }
            }
        }
    }
    return picture;
}

}  // namespace zarnit
