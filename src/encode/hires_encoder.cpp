#include "encode/hires_encoder.h"

#include "cells/colorset.h"
#include "common/c64.h"
#include "common/error.h"

namespace zarnit {

namespace {

constexpr int escos_block_width = sprite_width;
constexpr int max_hires_colors = 2;

}  // namespace

hires_colors choose_hires_colors(const c64char& cell, int cell_width, int bg_color) {
    colorset colors = get_colors(cell);
    if (colors.count() > max_hires_colors) {
        throw error("Too many colors!");
    }
    std::vector<int> list = colors.listing();
    hires_colors chosen;
    if (cell_width == escos_block_width) {
        // The last non-background colour of the descending listing wins: the lowest one.
        for (int color : list) {
            if (color != bg_color) {
                chosen.color_byte = color;
            }
        }
    } else if (list.size() == 1) {
        chosen.color_byte = list[0];
    } else if (list.size() == 2) {
        // The lower index is the 1-bit colour (screen RAM high nibble), the higher the 0-bit
        // colour (low nibble).
        chosen.bit_of[list[1]] = 1;
        chosen.color_byte = list[1] * 16 + list[0];
    }
    return chosen;
}

std::vector<std::uint8_t> hires_bitmap(const c64char& cell, int cell_width, int bg_color,
                                       const hires_colors& colors) {
    if (cell_width != char_width && cell_width != escos_block_width) {
        throw error("Unsupported charwidth");
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(cell.size() / char_width);
    std::uint32_t acc = 0;
    int count = 0;
    for (std::uint8_t pixel : cell) {
        acc <<= 1;
        // Covered pixels (no_color) are 0 bits.
        if (pixel < palette_size) {
            if (cell_width == escos_block_width) {
                acc += pixel != bg_color ? 1 : 0;
            } else {
                acc += colors.bit_of[pixel];
            }
        }
        if (++count == cell_width) {
            // The leftmost pixel is the top bit of the first byte.
            for (int shift = cell_width - char_width; shift >= 0; shift -= char_width) {
                bytes.push_back(static_cast<std::uint8_t>((acc >> shift) & 0xFF));
            }
            acc = 0;
            count = 0;
        }
    }
    return bytes;
}

encoded_chars dump_hires_chars(int cell_width, int bg_color, const charlist& cells) {
    encoded_chars encoded;
    // ESCOS blocks keep their sprite colour where the colour RAM of other modes goes.
    std::vector<std::uint8_t>& color =
        cell_width == escos_block_width ? encoded.color_ram : encoded.screen;
    color.reserve(cells.size());
    encoded.bitmap.reserve(cells.empty() ? 0 : cells.size() * cells[0].size() / char_width);
    for (const c64char& cell : cells) {
        hires_colors chosen = choose_hires_colors(cell, cell_width, bg_color);
        color.push_back(static_cast<std::uint8_t>(chosen.color_byte));
        std::vector<std::uint8_t> bytes = hires_bitmap(cell, cell_width, bg_color, chosen);
        encoded.bitmap.insert(encoded.bitmap.end(), bytes.begin(), bytes.end());
    }
    return encoded;
}

}  // namespace zarnit
