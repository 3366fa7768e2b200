#include "overlays/swap_writer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/report.h"

namespace zarnit::Spriteoverlays {
namespace {

// A set's line is the row of the sprite that opens it minus 2, and its routine runs at raster
// line line + 49, that is row + 47: three raster lines before that sprite's top row, whose
// Y register value is row + 50 (picture row 0 is raster line 50 for a sprite).
constexpr int label_offset = 49;
constexpr int sprite_y_offset = 50;
// Picture column 0 is sprite X position 24; the X registers hold the low byte and $D010
// bit i holds bit 8 of hardware sprite i's X position.
constexpr int sprite_x_offset = 24;
constexpr int x_low_byte_max = 255;
constexpr int color_register = 0xd027;

struct sprite_row {
    int slot;
    int y;
};

int compare(const sprite_row& a, const sprite_row& b) {
    return a.y - b.y;
}

}  // namespace

void swap_writer::dump_state(int line, const sprite_state& state, const sprite_slots& slot_table) {
    int label = m_previous_line + label_offset;
    if (m_first_routine) {
        m_first_routine = false;
        m_first_label = label;
    } else {
        fprint_return(label);
    }
    append_printf(m_out, "swap_%d:\n", label);
    m_last_loaded = -1;

    std::vector<sprite_row> rows;
    for (int i = 0; i < hardware_sprites; ++i) {
        state[i]->pull_up_to(m_previous_line + 2);
        rows.insert(rows.begin(), {i, state[i]->y()});
    }
    m_previous_line = line;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const sprite_row& a, const sprite_row& b) { return compare(a, b) < 0; });

    int d010 = 0;
    for (int i = 0; i < hardware_sprites; ++i) {
        if (state[i]->x() + sprite_x_offset > x_low_byte_max) {
            d010 |= 1 << i;
        }
    }
    if (d010 != m_d010_cache) {
        lda(d010);
        append_printf(m_out, "    sta $d010\n");
        m_d010_cache = d010;
    }

    for (const sprite_row& row : rows) {
        int i = row.slot;
        const sprite& shown = *state[i];
        if (slot_table[i] != no_color && slot_table[i] != m_pointer_cache[i]) {
            lda(slot_table[i]);
            append_printf(m_out, "    sta sprite_ptrs + %d\n", i);
            m_pointer_cache[i] = slot_table[i];
        }
        int x_value = (shown.x() + sprite_x_offset) % (x_low_byte_max + 1);
        if (x_value != m_x_cache[i]) {
            lda(x_value);
            append_printf(m_out, "    sta $d00%x\n", 2 * i);
            m_x_cache[i] = x_value;
        }
        int y_value = shown.y() + sprite_y_offset;
        if (y_value != m_y_cache[i]) {
            lda(y_value);
            append_printf(m_out, "    sta $d00%x\n", 2 * i + 1);
            m_y_cache[i] = y_value;
        }
        if (shown.color() != m_color_cache[i]) {
            lda(shown.color());
            append_printf(m_out, "    sta $%x\n", color_register + i);
            m_color_cache[i] = shown.color();
        }
    }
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

void swap_writer::lda(int value) {
    // The accumulator still holds the value: the load stays in the text as a comment.
    if (value == m_last_loaded) {
        append_printf(m_out, ";");
    }
    append_printf(m_out, "    lda #%d\n", value);
    m_last_loaded = value;
}

}  // namespace zarnit::Spriteoverlays
