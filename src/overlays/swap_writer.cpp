#include "overlays/swap_writer.h"

#include <algorithm>
#include <cstdio>
#include <limits>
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
constexpr int no_moment = std::numeric_limits<int>::min();
constexpr int last_raster_compare = 255;
// Cycles of the instructions a routine is made of: a load immediate and a store absolute.
constexpr int load_cycles = 2;
constexpr int store_cycles = 4;
// The closing block (three loads and stores), its jump to `return` and the acknowledgement
// there: the next routine's raster line must not come before it.
constexpr int closing_cycles = 3 * (load_cycles + store_cycles) + 3 + load_cycles + store_cycles;
// `return` then pulls Y, X and A and returns from the interrupt.
constexpr int return_cycles = 3 * 4 + 2 * 2 + 6;

// The VIC-II reads a sprite's pointer at the start of its fetch: sprites 0 to 2 in cycle
// 57 + 2n of the line before the row, sprites 3 to 7 in cycle 2n - 6 of the row's own line.
// A store counts for a fetch when it is made at least one cycle before it, and one cycle
// more is kept either side.
constexpr int sprites_fetched_before_the_line = 3;
int pointer_read_cycle(int i) {
    return i < sprites_fetched_before_the_line ? 57 + 2 * i : 2 * i - 6;
}
// It compares the Y positions with the raster line in cycles 54 and 55; a store made by
// cycle 53 counts for that line.
constexpr int last_y_store_cycle = 53;
// X position 0 passes in cycle 12, eight positions a cycle. A sprite's pixels leave the
// VIC-II a little after their position passes: an X or colour store waits three cycles more
// than the position of the last pixel.
constexpr int x_zero_cycle = 12;
constexpr int x_per_cycle = 8;
constexpr int pixel_margin_cycles = 3;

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
    // After the first routine, the free hardware sprites come last: nothing waits for them,
    // and what they showed before may end later than what the new sprites wait for.
    if (!m_first_routine) {
        std::stable_partition(rows.begin(), rows.end(), [&](const sprite_row& row) {
            return slot_table[row.slot] != no_color;
        });
    }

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
        store_window window{no_moment, no_moment};
        for (int i = 0; i < hardware_sprites; ++i) {
            if (changed >> i & 1u) {
                store_window own = pixel_window(i, *state[i], slot_table[i] != no_color);
                window.after = std::max(window.after, own.after);
                if (own.before != no_moment) {
                    window.before = window.before == no_moment
                                        ? own.before
                                        : std::min(window.before, own.before);
                }
            }
        }
        add_store(stores, d010, "    sta $d010\n", window);
        m_d010_cache = d010;
    }
    for (const sprite_row& row : rows) {
        int i = row.slot;
        const sprite& shown = *state[i];
        bool occupied = slot_table[i] != no_color;
        // A free hardware sprite gets sprite 0's place, which lies above the routine: it
        // shows nothing, so nothing waits for it.
        if (occupied && slot_table[i] != m_pointer_cache[i]) {
            add_store(stores, slot_table[i], string_printf("    sta sprite_ptrs + %d\n", i),
                      pointer_window(i));
            m_pointer_cache[i] = slot_table[i];
        }
        int x_value = (shown.x() + sprite_x_offset) % (x_low_byte_max + 1);
        if (x_value != m_x_cache[i]) {
            add_store(stores, x_value, string_printf("    sta $d00%x\n", 2 * i),
                      pixel_window(i, shown, occupied));
            m_x_cache[i] = x_value;
        }
        int y_value = shown.y() + sprite_y_offset;
        if (y_value != m_y_cache[i]) {
            add_store(stores, y_value, string_printf("    sta $d00%x\n", 2 * i + 1),
                      y_window(shown, occupied));
            m_y_cache[i] = y_value;
        }
        if (shown.color() != m_color_cache[i]) {
            add_store(stores, shown.color(), string_printf("    sta $%x\n", color_register + i),
                      pixel_window(i, shown, occupied));
            m_color_cache[i] = shown.color();
        }
    }

    int label = m_first_routine ? first_label : routine_line(stores);
    int resumed = m_first_routine ? no_moment : m_previous_resumed;
    check_deadlines(stores, label, resumed);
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
    int acknowledged =
        latest_store(label, resumed, m_routine_cycles + closing_cycles, shown_sprites());
    m_previous_end_line =
        std::max(line_of(acknowledged),
                 view_store_line(label, m_routine_cycles + closing_cycles, shown_sprites()));
    m_previous_resumed = latest_after(acknowledged, return_cycles, shown_sprites());
    remember_shown(state, slot_table);
}

swap_writer::store_window swap_writer::pointer_window(int i) const {
    // The pointer counts for every row of the box, used or not. A sprite of 0 to 2 reads it
    // for the box's last row on the line before, so the whole of that row's line is free.
    store_window window{no_moment, no_moment};
    if (m_shown_until[i] >= 0) {
        int read = i < sprites_fetched_before_the_line ? -1 : pointer_read_cycle(i);
        window.after = moment_of(m_shown_until[i], read + 2);
    }
    // zarnit-view takes a store for the rows from the next line on: the store is made on the
    // line before the first row at the latest, before the read of sprites 0-2.
    int last =
        i < sprites_fetched_before_the_line ? pointer_read_cycle(i) - 2 : cycles_per_line - 1;
    window.before = moment_of(m_new_from[i] - 1, last);
    return window;
}

swap_writer::store_window swap_writer::pixel_window(int i, const sprite& shown,
                                                    bool occupied) const {
    // The X position and the colour count from where the beam meets the sprite's pixels:
    // after the last pixel of the last row that shows one, before the first row that shows
    // one. zarnit-view takes a store for the rows from the next line on, so a store is never
    // made on the line of the first pixels.
    store_window window{no_moment, no_moment};
    if (m_used_until[i] >= 0) {
        int last_pixel = m_shown_x[i] + sprite_width - 1;
        window.after = moment_of(m_used_until[i],
                                 x_zero_cycle + last_pixel / x_per_cycle + pixel_margin_cycles);
    }
    int used_row = first_used_row(shown);
    if (occupied && used_row != no_deadline) {
        window.before = moment_of(shown.y() + picture_row_line + used_row, 0) - 1;
    }
    return window;
}

swap_writer::store_window swap_writer::y_window(const sprite& shown, bool occupied) const {
    // The Y register only counts when the VIC-II compares it, after the sprite that the
    // hardware sprite shows now has ended; a free hardware sprite's Y lies above the routine.
    return {no_moment,
            occupied ? moment_of(shown.y() + sprite_y_offset, last_y_store_cycle) : no_moment};
}

void swap_writer::add_store(std::vector<pending_store>& stores, int value, const std::string& store,
                            store_window window) {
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
    pending.after = window.after;
    pending.before = window.before;
    stores.push_back(pending);
}

int swap_writer::routine_line(const std::vector<pending_store>& stores) const {
    // Not before the previous routine has acknowledged its interrupt: an interrupt of this
    // line that came earlier would be lost.
    int line = m_previous_end_line + 1;
    sprites_on_line shown = shown_sprites();
    for (const pending_store& store : stores) {
        while (store.after != no_moment &&
               (earliest_store(line, store.cycles, shown) < store.after ||
                view_store_line(line, store.cycles, shown) < line_of(store.after))) {
            ++line;
        }
    }
    return line;
}

void swap_writer::check_deadlines(const std::vector<pending_store>& stores, int label,
                                  int resumed) const {
    sprites_on_line shown = shown_sprites();
    for (const pending_store& store : stores) {
        if (label > last_raster_compare ||
            (store.before != no_moment &&
             (latest_store(label, resumed, store.cycles, shown) > store.before ||
              view_store_line(label, store.cycles, shown) > line_of(store.before)))) {
            int row = (store.before != no_moment ? line_of(store.before) : label) - sprite_y_offset;
            report(m_sink, "\nFailed: Too many sprites at line %d\n", row - 2);
            throw error("Too many sprites");
        }
    }
}

void swap_writer::remember_shown(const sprite_state& state, const sprite_slots& slot_table) {
    for (int i = 0; i < hardware_sprites; ++i) {
        bool occupied = slot_table[i] != no_color;
        const sprite& shown = *state[i];
        m_shown_from[i] = occupied ? shown.y() + picture_row_line : -1;
        m_shown_until[i] = occupied ? shown.lowest_used_line() + picture_row_line : -1;
        m_used_until[i] = occupied && first_used_row(shown) != no_deadline
                              ? shown.y() + shown.height() - 1 + picture_row_line
                              : -1;
        m_shown_x[i] = shown.x() + sprite_x_offset;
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
