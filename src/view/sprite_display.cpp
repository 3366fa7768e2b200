#include "view/sprite_display.h"

namespace zarnit {
namespace {

// PAL VIC-II geometry: 312 raster lines; the 25-row window starts at line 51 and the
// 40-column window at X position 24. A sprite whose Y position equals the raster line
// (its low eight bits) starts with its first row on the next line and shows 21 rows.
constexpr int raster_lines = 312;
constexpr int first_window_line = 51;
constexpr int first_window_x = 24;
constexpr int sprite_rows = 21;
constexpr int sprite_columns = 24;
// A raster line is 63 processor cycles. On a bad line (every eighth line of the window, where
// the low three bits equal the vertical scroll, 3 in every display program) the VIC-II takes
// 40 of them; each sprite shown takes 2, and 3 more go to handing the bus over.
constexpr int cycles_per_line = 63;
constexpr int bad_line_cycles = 40;
constexpr int first_bad_line = 0x30;
constexpr int last_bad_line = 0xF7;
constexpr int vertical_scroll = 3;
constexpr int cycles_per_sprite_fetch = 2;
constexpr int bus_handover_cycles = 3;

bool bit_of(int bits, int sprite) {
    return (bits >> sprite) & 1;
}

void draw_sprite_row(indexed_image& picture, int picture_row, const sprite_registers& registers,
                     int sprite, const sprite_block& block, int sprite_row) {
    int x = registers.x[sprite] + (bit_of(registers.x_msb, sprite) ? 256 : 0);
    int pixel_width = bit_of(registers.x_expanded, sprite) ? 2 : 1;
    int color = registers.color[sprite] & 0x0F;
    for (int column = 0; column < sprite_columns; ++column) {
        int byte = block[sprite_row * 3 + column / 8];
        if (!((byte >> (7 - column % 8)) & 1)) {
            continue;
        }
        for (int part = 0; part < pixel_width; ++part) {
            int picture_x = x - first_window_x + column * pixel_width + part;
            if (picture_x >= 0 && picture_x < picture.width()) {
                picture.set(picture_x, picture_row, color);
            }
        }
    }
}

int processor_cycles(int line, int sprites_shown) {
    int cycles = cycles_per_line;
    if (line >= first_bad_line && line <= last_bad_line && (line & 7) == vertical_scroll) {
        cycles -= bad_line_cycles;
    }
    if (sprites_shown > 0) {
        cycles -= bus_handover_cycles + cycles_per_sprite_fetch * sprites_shown;
    }
    return cycles;
}

/// The stores of the routines in the order the processor makes them, each with the cycles
/// still to go before it.
class store_queue {
public:
    void start(const raster_routine& routine) {
        for (std::size_t index = 0; index < routine.writes.size(); ++index) {
            int cycles = routine.writes[index].cycles + (index == 0 ? routine.entry_cycles : 0);
            m_stores.push_back({routine.writes[index], cycles});
        }
    }

    /// Makes the stores that `cycles` processor cycles reach.
    void run(int cycles, sprite_registers& registers) {
        while (m_next < m_stores.size() && m_stores[m_next].cycles_to_go <= cycles) {
            cycles -= m_stores[m_next].cycles_to_go;
            apply_register_write(registers, m_stores[m_next].write);
            ++m_next;
        }
        if (m_next < m_stores.size()) {
            m_stores[m_next].cycles_to_go -= cycles;
        }
    }

private:
    struct pending_store {
        register_write write;
        int cycles_to_go;
    };
    std::vector<pending_store> m_stores;
    std::size_t m_next = 0;
};

}  // namespace

void apply_register_write(sprite_registers& registers, const register_write& write) {
    switch (write.target) {
        case sprite_register::x_low:
            registers.x[write.sprite] = write.value;
            break;
        case sprite_register::y:
            registers.y[write.sprite] = write.value;
            break;
        case sprite_register::x_msb:
            registers.x_msb = write.value;
            break;
        case sprite_register::enabled:
            registers.enabled = write.value;
            break;
        case sprite_register::x_expanded:
            registers.x_expanded = write.value;
            break;
        case sprite_register::color:
            registers.color[write.sprite] = write.value;
            break;
        case sprite_register::pointer:
            registers.pointer[write.sprite] = write.value;
            break;
    }
}

void draw_sprites(indexed_image& picture, const sprite_registers& start,
                  const std::vector<raster_routine>& routines, const sprite_block_lookup& block_of) {
    sprite_registers registers = start;
    for (const raster_routine& routine : routines) {
        for (const register_write& write : routine.writes) {
            apply_register_write(registers, write);
        }
    }
    std::array<int, hardware_sprites> shown_row;
    shown_row.fill(-1);
    store_queue stores;
    for (int line = 0; line < raster_lines; ++line) {
        int sprites_shown = 0;
        for (int row : shown_row) {
            sprites_shown += row >= 0 ? 1 : 0;
        }
        int picture_row = line - first_window_line;
        for (int sprite = hardware_sprites - 1; sprite >= 0; --sprite) {
            // Drawn from sprite 7 to sprite 0: a lower-numbered sprite is in front.
            if (shown_row[sprite] < 0) {
                continue;
            }
            if (picture_row >= 0 && picture_row < picture.height()) {
                draw_sprite_row(picture, picture_row, registers, sprite,
                                block_of(registers.pointer[sprite]), shown_row[sprite]);
            }
            if (++shown_row[sprite] == sprite_rows) {
                shown_row[sprite] = -1;
            }
        }
        for (const raster_routine& routine : routines) {
            if (routine.line == line) {
                stores.start(routine);
            }
        }
        stores.run(processor_cycles(line, sprites_shown), registers);
        for (int sprite = 0; sprite < hardware_sprites; ++sprite) {
            if (shown_row[sprite] < 0 && bit_of(registers.enabled, sprite) &&
                registers.y[sprite] == (line & 0xFF)) {
                shown_row[sprite] = 0;
            }
        }
    }
}

}  // namespace zarnit
