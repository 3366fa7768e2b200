#include "overlays/sprite_multiplexer.h"

#include "common/error.h"

namespace zarnit::Spriteoverlays {

sprite_multiplexer::sprite_multiplexer(std::string& swap_code, std::vector<sprite>& sprites,
                                       bool debug, report_sink sink)
    : m_sprites(sprites), m_writer(swap_code, sink), m_debug(debug), m_sink(std::move(sink)) {
    check(!sprites.empty(), "sprite overlays without a sprite");
    m_slot_table.fill(no_color);
}

void sprite_multiplexer::handle(const sprite& arriving) {
    if (m_debug) {
        report(m_sink, "swap in sprite x: %d y: %d color: %d height: %d\n", arriving.x(),
               arriving.y(), arriving.color(), arriving.height());
    }
    int slot = find_free_slot();
    if (slot == no_color) {
        // The routine of the current set runs just above the arriving sprite.
        int line = arriving.y() - 2;
        m_writer.dump_state(line, statesprites(), m_slot_table);
        // A hardware sprite whose sprite ends two rows above the arriving one is free. When
        // none does, those that end just above it are: whether the swap routine can set them
        // up in time is for the swap writer to judge.
        if (!swap_out(line) && !swap_out(arriving.y())) {
            report(m_sink, "\nFailed: Too many sprites at line %d\n", line);
            throw error("Too many sprites");
        }
        slot = find_free_slot();
    }
    m_slot_table[slot] = m_next_sprite_number;
    ++m_next_sprite_number;
}

bool sprite_multiplexer::swap_out(int line) {
    bool freed = false;
    for (int i = 0; i < hardware_sprites; ++i) {
        const sprite& shown = get_sprite(m_slot_table[i]);
        if (shown.lowest_used_line() < line) {
            if (m_debug) {
                report(m_sink, "swap out sprite x: %d y: %d\n", shown.x(), shown.y());
            }
            m_slot_table[i] = no_color;
            freed = true;
        }
    }
    return freed;
}

void sprite_multiplexer::finish() {
    m_writer.dump_state(0, statesprites(), m_slot_table);
    m_writer.fprint_return(m_writer.first_label());
}

int sprite_multiplexer::find_free_slot() const {
    for (int i = 0; i < hardware_sprites; ++i) {
        if (m_slot_table[i] == no_color) {
            return i;
        }
    }
    return no_color;
}

sprite_state sprite_multiplexer::statesprites() {
    sprite_state state;
    for (int i = 0; i < hardware_sprites; ++i) {
        // A free hardware sprite shows sprite number 0, without a pointer write.
        state[i] = &get_sprite(m_slot_table[i] == no_color ? 0 : m_slot_table[i]);
    }
    return state;
}

}  // namespace zarnit::Spriteoverlays
