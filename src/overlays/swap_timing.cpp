#include "overlays/swap_timing.h"

namespace zarnit::Spriteoverlays {
namespace {

constexpr int cycles_per_line = 63;
// The interrupt sequence takes 7 cycles; the system's entry saves A, X and Y and jumps
// through $0314 in 28 or 29 more (by the ROM), and the interrupt waits up to 2 cycles for the
// display program's endless jump to finish.
constexpr int fastest_entry_cycles = 7 + 28;
constexpr int slowest_entry_cycles = 2 + 7 + 29;
// A store counts for a line when it is made before cycle 55, where the VIC-II compares the
// sprite Y positions and then stops the processor for the next line's sprite fetches.
constexpr int last_counted_cycle = 54;
// A bad line stops the processor from cycle 12 for the character fetch.
constexpr int last_cycle_before_bad_line_fetch = 11;
constexpr int first_bad_line = 0x30;
constexpr int last_bad_line = 0xf7;
// Every display program keeps the vertical scroll at 3.
constexpr int vertical_scroll = 3;
// Sprites 3 to 7 take their fetches for a line in its cycles 1 to 10, two cycles each.
constexpr int first_sprite_fetched_in_line = 3;

bool is_bad_line(int line) {
    return line >= first_bad_line && line <= last_bad_line && (line & 7) == vertical_scroll;
}

/// Processor cycles of a line before cycle 55 that the VIC-II leaves it.
int slowest_processor_cycles(int line, unsigned shown) {
    int stopped_until = 0;
    for (int sprite = first_sprite_fetched_in_line; sprite < 8; ++sprite) {
        if (shown >> sprite & 1u) {
            stopped_until = 2 * sprite - 4;
        }
    }
    int last = is_bad_line(line) ? last_cycle_before_bad_line_fetch : last_counted_cycle;
    return last > stopped_until ? last - stopped_until : 0;
}

}  // namespace

int earliest_store_line(int start, int cycles) {
    return start + (fastest_entry_cycles + cycles - 1) / cycles_per_line;
}

int latest_store_line(int start, int cycles, const sprites_on_line& shown) {
    int line = start;
    int to_go = slowest_entry_cycles + cycles;
    while (to_go > slowest_processor_cycles(line, shown(line))) {
        to_go -= slowest_processor_cycles(line, shown(line));
        ++line;
    }
    return line;
}

}  // namespace zarnit::Spriteoverlays
