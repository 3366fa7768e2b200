#pragma once

#include <string>
#include <vector>

#include "common/report.h"
#include "overlays/sprite.h"
#include "overlays/swap_writer.h"

namespace zarnit::Spriteoverlays {

/// Assigns the overlay sprites, arriving from the top of the picture down, to the eight
/// hardware sprites, and writes a swap routine whenever the set of displayed sprites
/// changes.
class sprite_multiplexer {
public:
    /// `sprites` is the sorted overlay sprite list; a sprite's index is its number. The swap
    /// routines go to `swap_code`, the debug lines and the failure line to `sink`.
    sprite_multiplexer(std::string& swap_code, std::vector<sprite>& sprites, bool debug,
                       report_sink sink);

    /// Gives the next sprite a hardware sprite, swapping out those that end two rows above it
    /// when all eight are taken, or, when none does, those that end above it; fails with "Too
    /// many sprites" when none does either.
    void handle(const sprite& arriving);
    /// Writes the routine of the last set and re-arms the first routine after it.
    void finish();

    const sprite_slots& slot_table() const { return m_slot_table; }

private:
    int find_free_slot() const;
    /// Frees every hardware sprite whose sprite's last row lies above `line`; whether any was.
    bool swap_out(int line);
    sprite_state statesprites();
    sprite& get_sprite(int number) { return m_sprites[number]; }

    std::vector<sprite>& m_sprites;
    swap_writer m_writer;
    bool m_debug;
    report_sink m_sink;
    sprite_slots m_slot_table;
    int m_next_sprite_number = 0;
};

}  // namespace zarnit::Spriteoverlays
