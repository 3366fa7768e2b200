#include "view/interlace_renderer.h"

#include "view/sprite_display.h"

namespace zarnit {
namespace {

constexpr int layer_sprites = 7;
constexpr int bands = 10;
constexpr int band_height = 21;
constexpr int first_band_line = 0x33 - 1;
constexpr int expanded_sprite_width = 48;
constexpr int layer_pointer = 0x10;

/// Shape A: rows of $55 and $aa by turns, starting with $55; shape B is its inverse.
sprite_block checkerboard_shape(int frame_number) {
    sprite_block block{};
    for (int row = 0; row < band_height; ++row) {
        std::uint8_t pattern = row % 2 == 0 ? 0x55 : 0xAA;
        if (frame_number == 2) {
            pattern = static_cast<std::uint8_t>(~pattern);
        }
        for (int byte = 0; byte < 3; ++byte) {
            block[row * 3 + byte] = pattern;
        }
    }
    return block;
}

// The polling loop of the routine (compare with $D012, branch back) sees its line up to 7
// cycles late and leaves it with a branch not taken (2); a load is 2 cycles, a store 4.
constexpr int polling_cycles = 7 + 2;
constexpr int load_cycles = 2;
constexpr int store_cycles = 4;

/// The routine `spriteswap`: for each band, on the line before the band's top line it moves
/// sprites 0-6 down to that line, with the cycles its code takes, so that the VIC-II's Y
/// compare on the band's line sees them (line 155 is a bad line); on the band's line it sets
/// the X positions, three pixels left of the window's edge in even bands and one pixel in odd
/// bands. Those stores run while the previous band's last row is drawn; they are taken as
/// landing on that line, before the beam reaches the sprites.
std::vector<raster_routine> band_routines() {
    std::vector<raster_routine> routines;
    for (int band = 0; band < bands; ++band) {
        int line = first_band_line + band_height * band;
        raster_routine y_positions;
        y_positions.line = line - 1;
        y_positions.entry_cycles = polling_cycles;
        for (int sprite = 0; sprite < layer_sprites; ++sprite) {
            int cycles = store_cycles + (sprite == 0 ? load_cycles : 0);
            y_positions.writes.push_back({sprite_register::y, sprite, line, cycles});
        }
        routines.push_back(y_positions);
        raster_routine x_positions;
        x_positions.line = line;
        int offset = band % 2 == 0 ? -3 : -1;
        for (int sprite = 0; sprite < layer_sprites; ++sprite) {
            int x = 0x18 + offset + expanded_sprite_width * sprite;
            x_positions.writes.push_back({sprite_register::x_low, sprite, x & 0xFF});
        }
        routines.push_back(x_positions);
    }
    return routines;
}

}  // namespace

indexed_image scroll_right_one_pixel(const indexed_image& frame, int background) {
    indexed_image shown(frame.width(), frame.height());
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            shown.set(x, y, x == 0 ? background : frame.at(x - 1, y));
        }
    }
    return shown;
}

void draw_asslace_sprites(indexed_image& frame, int frame_number) {
    sprite_registers start;
    start.enabled = 0x7F;
    start.x_expanded = 0x7F;
    start.x_msb = 0xE0;
    for (int sprite = 0; sprite < layer_sprites; ++sprite) {
        start.pointer[sprite] = layer_pointer;
        start.color[sprite] = 0;
    }
    sprite_block shape = checkerboard_shape(frame_number);
    draw_sprites(frame, start, band_routines(),
                 [&](int) -> const sprite_block& { return shape; });
}

}  // namespace zarnit
