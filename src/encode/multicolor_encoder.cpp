#include "encode/multicolor_encoder.h"

#include "cells/colorset.h"
#include "common/c64.h"
#include "common/error.h"
#include "encode/fli_encoder.h"

namespace zarnit {

namespace {

constexpr int escos_block_width = sprite_width;
constexpr int max_mc_colors = 4;

// Bit pairs of a multicolor pixel.
constexpr std::uint8_t pair_bg = 0b00;         // background ($d021)
constexpr std::uint8_t pair_screen_hi = 0b01;  // screen RAM high nibble; ESCOS: $d025
constexpr std::uint8_t pair_screen_lo = 0b10;  // screen RAM low nibble; ESCOS: sprite colour
constexpr std::uint8_t pair_color_ram = 0b11;  // colour RAM; ESCOS: $d026

std::vector<std::uint8_t> mc_bitmap(const c64char& half,
                                    const std::array<std::uint8_t, palette_size>& pair_of) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(half.size() / 4);
    int acc = 0;
    int count = 0;
    for (std::uint8_t pixel : half) {
        // Cells of the multicolor modes hold colour indices only; anything else shows as
        // background rather than being read out of the table.
        acc = acc * 4 + (pixel < palette_size ? pair_of[pixel] : pair_bg);
        if (++count == 4) {
            bytes.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            count = 0;
        }
    }
    return bytes;
}

}  // namespace

c64char downsample(const c64char& cell) {
    c64char half;
    half.reserve(cell.size() / 2);
    for (std::size_t i = 0; i < cell.size(); i += 2) {
        half.push_back(cell[i]);
    }
    return half;
}

mc_cell mc_write(int cell_width, const c64char& cell, const mc_shared_colors& shared) {
    check(shared.bg_color >= 0 && shared.bg_color < palette_size, "no multicolor background");
    c64char half = downsample(cell);
    colorset colors = get_colors(half);
    if (colors.count() > max_mc_colors) {
        throw error("Too many colors in a single char after downsampling!");
    }
    bool escos_block = cell_width == escos_block_width;
    colorset rest = colors;
    rest.remove(shared.bg_color);
    std::array<std::uint8_t, palette_size> pair_of{};
    pair_of[shared.bg_color] = pair_bg;
    if (escos_block) {
        rest.remove(shared.sprite_color1);
        rest.remove(shared.sprite_color2);
        // In this order: when the shared colours coincide with the background, the later
        // assignment wins.
        pair_of[shared.sprite_color1] = pair_screen_hi;
        pair_of[shared.sprite_color2] = pair_color_ram;
    }
    std::vector<int> list = rest.listing();
    mc_cell encoded;
    if (escos_block) {
        // A block has one colour of its own; two or more own colours are all dropped to %00.
        encoded.color_byte = 0;
        if (list.size() == 1) {
            pair_of[list[0]] = pair_screen_lo;
            encoded.color_byte = list[0];
        }
    } else if (list.size() >= 1 && list.size() <= 3) {
        // The highest colour takes the screen RAM high nibble, the next the low nibble, the
        // lowest of three the colour RAM. With four (a forced background the cell lacks),
        // nothing fits and every pixel stays %00.
        pair_of[list[0]] = pair_screen_hi;
        encoded.screen_byte = list[0] * 16;
        if (list.size() >= 2) {
            pair_of[list[1]] = pair_screen_lo;
            encoded.screen_byte += list[1];
        }
        if (list.size() == 3) {
            pair_of[list[2]] = pair_color_ram;
            encoded.color_byte = list[2];
        }
    }
    encoded.bitmap = mc_bitmap(half, pair_of);
    return encoded;
}

encoded_chars dump_mc_chars(int sprite_color1, int sprite_color2, display_mode mode, int cell_width,
                            int bg_color, const charlist& cells) {
    encoded_chars encoded;
    encoded.color_ram.reserve(cells.size());
    encoded.bitmap.reserve(cells.empty() ? 0 : cells.size() * cells[0].size() / char_width);
    if (mode == display_mode::fli) {
        std::vector<fli_row_pair> pairs;
        for (const c64char& cell : cells) {
            std::vector<fli_row_pair> cell_pairs =
                mc_fli_write(cell, bg_color, encoded.bitmap, encoded.color_ram);
            pairs.insert(pairs.end(), cell_pairs.begin(), cell_pairs.end());
        }
        encoded.screen = write_fli_screens(pairs);
        return encoded;
    }
    mc_shared_colors shared{bg_color, sprite_color1, sprite_color2};
    if (cell_width != escos_block_width) {
        encoded.screen.reserve(cells.size());
    }
    for (const c64char& cell : cells) {
        mc_cell one = mc_write(cell_width, cell, shared);
        encoded.color_ram.push_back(static_cast<std::uint8_t>(one.color_byte));
        if (cell_width != escos_block_width) {
            encoded.screen.push_back(static_cast<std::uint8_t>(one.screen_byte));
        }
        encoded.bitmap.insert(encoded.bitmap.end(), one.bitmap.begin(), one.bitmap.end());
    }
    return encoded;
}

}  // namespace zarnit
