/*
 * Draws pictures made of sprite blocks, in hires or multicolor. One shared loop walks the layout
 * and extracts the bits behind each pixel; the two public renderers differ only in the bits per
 * pixel and in the function that maps a value to a colour. Doubling the rows is a separate step on
 * a finished picture.
 */
#include "view/escos_renderer.h"

namespace zarnit {
namespace {

constexpr int bytes_per_sprite_row = sprite_width / 8;

/// Bit `x` (0 leftmost) of a 24-pixel sprite row, `width` bits per pixel (1 hires, 2 multicolor).
int sprite_row_bits(const std::uint8_t* row, int x, int width) {
    // Rounds down to the first bit of the pixel's group: in multicolor, x = 9 gives bit 8, so bits
    // 8 and 9 are read, the top two of the second byte. Pixels 8 and 9 therefore get the same
    // value.
    int first_bit = x - x % width;
    int value = 0;
    for (int bit = first_bit; bit < first_bit + width; ++bit) {
        // The left bit counts more: 1 then 0 gives 2, that is %10.
        value = value * 2 + ((row[bit / 8] >> (7 - bit % 8)) & 1);
    }
    return value;
}

// The colour function receives the bit value and the entry, not the cell, so cells that share an
// entry also share its colour.
template <typename color_of_bits>
indexed_image render_blocks(const cell_layout& layout, const std::vector<std::uint8_t>& blocks,
                            int bits_per_pixel, color_of_bits color_of) {
    indexed_image picture(layout.width(), layout.height());
    // Blocks lie back to back without padding: at 21 rows each takes 63 bytes, so entry 2 starts
    // at byte 126. The data must hold a full block for every entry that the layout names, as must
    // the colours one byte each.
    std::size_t block_size = static_cast<std::size_t>(bytes_per_sprite_row) * layout.cell_height;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            std::size_t entry = static_cast<std::size_t>(layout.entry_at(column, row));
            for (int y = 0; y < layout.cell_height; ++y) {
                const std::uint8_t* bytes =
                    blocks.data() + entry * block_size + y * bytes_per_sprite_row;
                for (int x = 0; x < sprite_width; ++x) {
                    picture.set(column * sprite_width + x, row * layout.cell_height + y,
                                color_of(sprite_row_bits(bytes, x, bits_per_pixel), entry));
                }
            }
        }
    }
    return picture;
}

}  // namespace

indexed_image render_escos_hires(const cell_layout& layout, const std::vector<std::uint8_t>& blocks,
                                 const std::vector<std::uint8_t>& block_colors,
                                 const escos_colors& colors) {
    return render_blocks(layout, blocks, 1, [&](int bit, std::size_t entry) {
        // Sprite colour registers are four bits wide.
        return bit ? block_colors[entry] & 0x0F : colors.background;
    });
}

indexed_image render_escos_multicolor(const cell_layout& layout,
                                      const std::vector<std::uint8_t>& blocks,
                                      const std::vector<std::uint8_t>& block_colors,
                                      const escos_colors& colors) {
    return render_blocks(layout, blocks, 2, [&](int pair, std::size_t entry) {
        switch (pair) {
            case 0b00:
                return colors.background;
            case 0b01:
                return colors.shared_color_1;
            case 0b10:
                return block_colors[entry] & 0x0F;
            // Two bits leave only %11 for this case.
            default:
                return colors.shared_color_2;
        }
    });
}

indexed_image stretch_vertically(const indexed_image& picture) {
    indexed_image stretched(picture.width(), picture.height() * 2);
    for (int y = 0; y < stretched.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            // Integer division repeats each source row: target rows 0 and 1 show row 0, rows 2 and
            // 3 show row 1.
            stretched.set(x, y, picture.at(x, y / 2));
        }
    }
    return stretched;
}

}  // namespace zarnit
