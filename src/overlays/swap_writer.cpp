#include "overlays/swap_writer.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/report.h"
#include "overlays/swap_timing.h"

namespace zarnit::Spriteoverlays {
namespace {

// A set's line is the row of the sprite that opens it minus 2; the first routine runs at
// raster line -25 + 49 = 24.
constexpr int label_offset = 49;
constexpr int sprite_y_offset = 50;
// Picture row r is raster line r + 51, where a sprite whose Y register holds r + 50 shows its
// top row.
constexpr int picture_row_line = sprite_y_offset + 1;
// Picture column 0 is sprite X position 24; the X registers hold the low byte and $D010
// bit i holds bit 8 of hardware sprite i's X position.
constexpr int sprite_x_offset = 24;
constexpr int x_low_byte_max = 255;
constexpr int color_register = 0xd027;
constexpr int no_deadline = -1;
constexpr int last_raster_compare = 255;
// Cycles of the instructions a routine is made of: a load immediate and a store absolute.
constexpr int load_cycles = 2;
constexpr int store_cycles = 4;
// The closing block (three loads and stores), its jump to `return` and the acknowledgement
// there: the next routine's raster line must not come before it.
constexpr int closing_cycles = 3 * (load_cycles + store_cycles) + 3 + load_cycles + store_cycles;

struct sprite_row {
    int slot;
    int y;
};

int compare(const sprite_row& a, const sprite_row& b) {
    return a.y - b.y;
}

/// The first row of the sprite that shows a pixel; none when it shows none.
int first_used_row(const sprite& shown) {
    for (int row = 0; row < sprite_height; ++row) {
        for (int column = 0; column < sprite_width; ++column) {
            if (shown.pixels[column + sprite_width * row]) {
                return row;
            }
        }
    }
    return no_deadline;
}

}  // namespace

void swap_writer::dump_state(int line, const sprite_state& state, const sprite_slots& slot_table) {
    std::vector<sprite_row> rows;
    for (int i = 0; i < hardware_sprites; ++i) {
        state[i]->pull_up_to(m_previous_line + 2);
        rows.insert(rows.begin(), {i, state[i]->y()});
    }
    int first_label = m_previous_line + label_offset;
    m_previous_line = line;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const sprite_row& a, const sprite_row& b) { return compare(a, b) < 0; });

    m_last_loaded = -1;
    m_routine_cycles = 0;
    for (int i = 0; i < hardware_sprites; ++i) {
        m_new_from[i] = slot_table[i] != no_color ? state[i]->y() + picture_row_line : -1;
    }
    std::vector<pending_store> stores;
    // $D010 holds bit 8 of every X position, so it waits for each sprite whose bit changes.
    int d010 = 0;
    for (int i = 0; i < hardware_sprites; ++i) {
        if (state[i]->x() + sprite_x_offset > x_low_byte_max) {
            d010 |= 1 << i;
        }
    }
    if (d010 != m_d010_cache) {
        unsigned changed = static_cast<unsigned>(d010 ^ m_d010_cache) & 0xffu;
        int deadline = no_deadline;
        for (int i = 0; i < hardware_sprites; ++i) {
            if ((changed >> i & 1u) && slot_table[i] != no_color) {
                int start = state[i]->y() + sprite_y_offset;
                deadline = deadline == no_deadline ? start : std::min(deadline, start);
            }
        }
        add_store(stores, d010, "    sta $d010\n", changed, deadline);
        m_d010_cache = d010;
    }
    for (const sprite_row& row : rows) {
        int i = row.slot;
        const sprite& shown = *state[i];
        unsigned slot = 1u << i;
        // A free hardware sprite gets sprite 0's place, which lies above the routine: it
        // shows nothing, so nothing waits for it.
        int deadline = slot_table[i] != no_color ? shown.y() + sprite_y_offset : no_deadline;
        // The X position and the colour count from the first row that shows a pixel.
        int used_row = first_used_row(shown);
        int pixel_deadline =
            deadline == no_deadline || used_row == no_deadline ? no_deadline : deadline + used_row;
        if (slot_table[i] != no_color && slot_table[i] != m_pointer_cache[i]) {
            add_store(stores, slot_table[i], string_printf("    sta sprite_ptrs + %d\n", i), slot,
                      deadline);
            m_pointer_cache[i] = slot_table[i];
        }
        int x_value = (shown.x() + sprite_x_offset) % (x_low_byte_max + 1);
        if (x_value != m_x_cache[i]) {
            add_store(stores, x_value, string_printf("    sta $d00%x\n", 2 * i), slot,
                      pixel_deadline);
            m_x_cache[i] = x_value;
        }
        // The Y register only counts when the VIC-II compares it, after the sprite that the
        // hardware sprite shows now has ended.
        int y_value = shown.y() + sprite_y_offset;
        if (y_value != m_y_cache[i]) {
            add_store(stores, y_value, string_printf("    sta $d00%x\n", 2 * i + 1), 0, deadline);
            m_y_cache[i] = y_value;
        }
        if (shown.color() != m_color_cache[i]) {
            add_store(stores, shown.color(), string_printf("    sta $%x\n", color_register + i),
                      slot, pixel_deadline);
            m_color_cache[i] = shown.color();
        }
    }

    int label = m_first_routine ? first_label : routine_line(stores);
    check_deadlines(stores, label);
    if (m_first_routine) {
        m_first_routine = false;
        m_first_label = label;
    } else {
        fprint_return(label);
    }
    append_printf(m_out, "swap_%d:\n", label);
    for (const pending_store& store : stores) {
        m_out += store.text;
    }
    m_previous_label = label;
    m_previous_cycles = m_routine_cycles + closing_cycles;
    remember_shown(state, slot_table);
}

void swap_writer::add_store(std::vector<pending_store>& stores, int value, const std::string& store,
                            unsigned slots, int deadline) {
    pending_store pending;
    // The accumulator still holds the value: the load stays in the text as a comment.
    if (value == m_last_loaded) {
        pending.text = ";";
    } else {
        m_routine_cycles += load_cycles;
    }
    pending.text += string_printf("    lda #%d\n", value) + store;
    m_last_loaded = value;
    m_routine_cycles += store_cycles;
    pending.cycles = m_routine_cycles;
    pending.slots = slots;
    pending.deadline = deadline;
    stores.push_back(pending);
}

int swap_writer::routine_line(const std::vector<pending_store>& stores) const {
    // Not before the previous routine has acknowledged its interrupt: an interrupt of this
    // line that came earlier would be lost.
    int line = latest_store_line(m_previous_label, m_previous_cycles, shown_sprites()) + 1;
    for (const pending_store& store : stores) {
        for (int i = 0; i < hardware_sprites; ++i) {
            if ((store.slots >> i & 1u) && m_shown_until[i] >= 0) {
                // The store must land after the line of the old sprite's last row.
                int lands = earliest_store_line(0, store.cycles);
                line = std::max(line, m_shown_until[i] + 1 - lands);
            }
        }
    }
    return line;
}

void swap_writer::check_deadlines(const std::vector<pending_store>& stores, int label) const {
    for (const pending_store& store : stores) {
        if (label > last_raster_compare ||
            (store.deadline != no_deadline &&
             latest_store_line(label, store.cycles, shown_sprites()) > store.deadline)) {
            int row = (store.deadline != no_deadline ? store.deadline : label) - sprite_y_offset;
            report(m_sink, "\nFailed: Too many sprites at line %d\n", row - 2);
            throw error("Too many sprites");
        }
    }
}

void swap_writer::remember_shown(const sprite_state& state, const sprite_slots& slot_table) {
    for (int i = 0; i < hardware_sprites; ++i) {
        bool occupied = slot_table[i] != no_color;
        m_shown_from[i] = occupied ? state[i]->y() + picture_row_line : -1;
        m_shown_until[i] = occupied ? state[i]->lowest_used_line() + picture_row_line : -1;
    }
}

sprites_on_line swap_writer::shown_sprites() const {
    // What the previous routine left showing, and what this one sets up, for as long as
    // their rows last.
    return [this](int line) {
        unsigned shown = 0;
        for (int i = 0; i < hardware_sprites; ++i) {
            bool old_rows =
                m_shown_from[i] >= 0 && line >= m_shown_from[i] && line <= m_shown_until[i];
            bool new_rows =
                m_new_from[i] >= 0 && line >= m_new_from[i] && line < m_new_from[i] + sprite_height;
            if (old_rows || new_rows) {
                shown |= 1u << i;
            }
        }
        return shown;
    };
}

void swap_writer::fprint_return(int label) {
    append_printf(m_out, "    ;\n    lda #%d\n", label);
    append_printf(m_out, "    sta $d012\n");
    append_printf(m_out, "    lda #<swap_%d\n", label);
    append_printf(m_out, "    sta $314\n");
    append_printf(m_out, "    lda #>swap_%d\n", label);
    append_printf(m_out, "    sta $315\n");
    append_printf(m_out, "    jmp return\n\n");
}

}  // namespace zarnit::Spriteoverlays
