#include "overlays/swap_timing.h"

#include <algorithm>
#include <bit>

namespace zarnit::Spriteoverlays {
namespace {

// The raster interrupt comes in cycle 0 of its line. The processor finishes the instruction
// under way, the display program's endless jump: an interrupt that comes less than two
// cycles before the jump's last cycle waits for the next jump, up to 5 cycles in all. Then
// the interrupt sequence takes 7 cycles, and the system's entry, which saves A, X and Y and
// jumps through $0314, 28 (our stand-in ROM) or 29 (the machine's ROM: its branch is taken).
constexpr int longest_jump_wait = 5;
constexpr int interrupt_sequence_cycles = 7;
constexpr int shortest_system_entry = 28;
constexpr int longest_system_entry = 29;
// zarnit-view lets the first store of a routine come 38 cycles after its line begins, and
// counts a line's cycles as a whole: 40 fewer on a bad line, 3 + 2 per sprite fewer on a line
// that shows sprites.
constexpr int view_entry_cycles = 38;
constexpr int view_bad_line_cycles = 40;
constexpr int view_bus_handover_cycles = 3;
constexpr int view_cycles_per_sprite = 2;

constexpr int first_bad_line = 0x30;
constexpr int last_bad_line = 0xf7;
// Every display program keeps the vertical scroll at 3.
constexpr int vertical_scroll = 3;
// A bad line asks for the bus from cycle 11 and holds it for the character fetch in cycles
// 14 to 53.
constexpr int bad_line_request = 11;
constexpr int bad_line_first_fetch = 14;
constexpr int bad_line_last_fetch = 53;
// Sprites 0 to 2 fetch their next line's row in cycles 57 + 2n and 58 + 2n, sprites 3 to 7
// their own line's row in cycles 2n - 6 and 2n - 5. The VIC-II asks for the bus three cycles
// before a fetch; the processor stops at its next read, so it may go on writing for up to
// three cycles, which the latest moment does not count.
constexpr int sprites_fetched_before_the_line = 3;
constexpr int warning_cycles = 3;

bool is_bad_line(int line) {
    return line >= first_bad_line && line <= last_bad_line && (line & 7) == vertical_scroll;
}

int first_fetch_cycle(int sprite) {
    return sprite < sprites_fetched_before_the_line ? 57 + 2 * sprite : 2 * sprite - 6;
}

/// Whether the VIC-II asks for the bus in a cycle of a line (`held`: only the cycles in
/// which it holds it), given the sprites that show a row on the line and on the next one.
bool bus_taken(int line, int cycle, unsigned this_line, unsigned next_line, bool held) {
    int bad_line_first = held ? bad_line_first_fetch : bad_line_request;
    if (is_bad_line(line) && cycle >= bad_line_first && cycle <= bad_line_last_fetch) {
        return true;
    }
    int warning = held ? 0 : warning_cycles;
    for (int sprite = 0; sprite < 8; ++sprite) {
        // A sprite of 0 to 2 fetches here for the next line; the warning for a sprite of 3
        // or 4 of the next line begins at the end of this one.
        int first = first_fetch_cycle(sprite);
        bool fetched_here = sprite < sprites_fetched_before_the_line ? (next_line >> sprite & 1u)
                                                                     : (this_line >> sprite & 1u);
        if (fetched_here && cycle >= first - warning && cycle <= first + 1) {
            return true;
        }
        if (first - warning < 0 && (next_line >> sprite & 1u) &&
            cycle >= first - warning + cycles_per_line) {
            return true;
        }
    }
    return false;
}

/// Walks from `from` until the processor has had `cycles` cycles; returns the moment of the
/// last of them.
template <typename Free>
int walk(int from, int cycles, Free&& free) {
    int moment = from;
    int had = 0;
    while (true) {
        if (free(moment)) {
            if (++had == cycles) {
                return moment;
            }
        }
        ++moment;
    }
}

/// The moment of the processor's `cycles`-th cycle from `from` on, where it is stopped in
/// every cycle in which the VIC-II asks for the bus (`held`: only where it holds it).
int on_the_bus(int from, int cycles, const sprites_on_line& shown, bool held) {
    int cached_line = -1;
    unsigned this_line = 0;
    unsigned next_line = 0;
    return walk(from, cycles, [&](int moment) {
        int line = line_of(moment);
        if (line != cached_line) {
            cached_line = line;
            this_line = shown(line);
            next_line = shown(line + 1);
        }
        return !bus_taken(line, moment % cycles_per_line, this_line, next_line, held);
    });
}

}  // namespace

int view_store_line(int start, int cycles, const sprites_on_line& shown) {
    int line = start;
    int to_go = view_entry_cycles + cycles;
    while (true) {
        int sprites = std::popcount(shown(line));
        int free = cycles_per_line - (is_bad_line(line) ? view_bad_line_cycles : 0) -
                   (sprites > 0 ? view_bus_handover_cycles + view_cycles_per_sprite * sprites : 0);
        if (to_go <= free) {
            return line;
        }
        to_go -= free;
        ++line;
    }
}

int earliest_store(int start, int cycles, const sprites_on_line& shown) {
    return on_the_bus(moment_of(start, 0),
                      interrupt_sequence_cycles + shortest_system_entry + cycles, shown, true);
}

int latest_store(int start, int resumed, int cycles, const sprites_on_line& shown) {
    return on_the_bus(std::max(moment_of(start, 0), resumed),
                      longest_jump_wait + interrupt_sequence_cycles + longest_system_entry + cycles,
                      shown, false);
}

int latest_after(int store, int cycles, const sprites_on_line& shown) {
    return on_the_bus(store + 1, cycles, shown, false);
}

}  // namespace zarnit::Spriteoverlays
