#include "view/fli_renderer.h"

#include "common/c64.h"
#include "view/multicolor_renderer.h"

namespace zarnit {
namespace {

// The display program switches between eight screen RAMs of 1 KB, one per pixel row of a
// character row.
constexpr std::size_t fli_screens = 8;
constexpr std::size_t screen_ram_size = 1024;
// In the first three columns of every line but the first, the display program forces a bad
// line too late for the VIC-II to fetch the line's screen RAM: it reads $FF, so both screen RAM
// bit pairs show light grey, and as colour RAM nibble the low nibble of the opcode that the
// halted processor has on the bus, which the program fixes (black). The first line is a bad
// line of its own, fetched in full.
constexpr int fli_bug_screen_byte = fli_bug_color * 16 + fli_bug_color;

std::size_t rows_of_screen(std::size_t screen, std::size_t row_pairs) {
    return row_pairs > screen ? (row_pairs - screen + fli_screens - 1) / fli_screens : 0;
}

std::size_t screen_length(std::size_t screen, std::size_t row_pairs) {
    std::size_t used = rows_of_screen(screen, row_pairs);
    return used <= screen_ram_size ? screen_ram_size : used;
}

}  // namespace

std::size_t fli_screen_ram_size(std::size_t row_pairs) {
    std::size_t size = 0;
    for (std::size_t screen = 0; screen < fli_screens; ++screen) {
        size += screen_length(screen, row_pairs);
    }
    return size;
}

std::size_t fli_screen_offset(std::size_t row_pair, std::size_t row_pairs) {
    std::size_t screen = row_pair % fli_screens;
    std::size_t offset = row_pair / fli_screens;
    for (std::size_t before = 0; before < screen; ++before) {
        offset += screen_length(before, row_pairs);
    }
    return offset;
}

indexed_image render_fli(const cell_layout& layout, const std::vector<std::uint8_t>& bitmap,
                         const std::vector<std::uint8_t>& screens,
                         const std::vector<std::uint8_t>& color_ram, int background,
                         fli_bug_area bug_area) {
    indexed_image picture(layout.width(), layout.height());
    std::size_t row_pairs = color_ram.size() * static_cast<std::size_t>(layout.cell_height);
    bool machine = bug_area == fli_bug_area::machine;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            std::size_t entry = static_cast<std::size_t>(layout.entry_at(column, row));
            for (int y = 0; y < layout.cell_height; ++y) {
                int picture_row = row * layout.cell_height + y;
                std::size_t row_pair = entry * layout.cell_height + y;
                // The pixel row whose colour fetch the machine shows here.
                std::size_t fetched_entry = entry;
                std::size_t fetched_pair = row_pair;
                if (machine && picture_row > fli_last_fetched_row) {
                    fetched_entry = static_cast<std::size_t>(
                        layout.entry_at(column, fli_last_fetched_row / layout.cell_height));
                    fetched_pair = fetched_entry * layout.cell_height +
                                   fli_last_fetched_row % layout.cell_height;
                }
                bool bug = machine && column < fli_bug_columns && picture_row > 0;
                int screen_byte = bug ? fli_bug_screen_byte
                                      : screens[fli_screen_offset(fetched_pair, row_pairs)];
                int ram = bug ? fli_bug_ram_color : color_ram[fetched_entry];
                int bits = bitmap[row_pair];
                for (int x = 0; x < char_width; ++x) {
                    int pair = (bits >> (6 - (x & ~1))) & 3;
                    picture.set(column * char_width + x, picture_row,
                                multicolor_pair_color(pair, background, screen_byte, ram));
                }
            }
        }
    }
    return picture;
}

}  // namespace zarnit
