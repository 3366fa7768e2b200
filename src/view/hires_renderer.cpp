/*
 * Draws hires cells: the layout's entry for a cell selects both its screen byte, which holds two
 * colours, and its run of bitmap bytes.
 */
#include "view/hires_renderer.h"

namespace zarnit {

indexed_image render_hires(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                           const std::vector<std::uint8_t>& screen) {
    indexed_image picture(layout.width(), layout.height());
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            std::size_t entry = static_cast<std::size_t>(layout.entry_at(column, row));
            int one_color = screen[entry] >> 4;
            int zero_color = screen[entry] & 0x0F;
            for (int y = 0; y < layout.cell_height; ++y) {
                // Bitmap bytes are stored entry by entry: with cells eight rows high, entry 2 owns
                // bytes 16 to 23, whatever cell on the picture shows it.
                int bits = bitmap[entry * layout.cell_height + y];
                for (int x = 0; x < char_width; ++x) {
                    bool set = (bits >> (7 - x)) & 1;
                    picture.set(column * char_width + x, row * layout.cell_height + y,
                                set ? one_color : zero_color);
                }
            }
        }
    }
    return picture;
}

}  // namespace zarnit
