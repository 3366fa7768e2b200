#pragma once

#include <functional>

namespace zarnit::Spriteoverlays {

/// The hardware sprites that show a row on a raster line: bit i for hardware sprite i.
using sprites_on_line = std::function<unsigned(int line)>;

/// A PAL raster line lasts 63 processor cycles.
inline constexpr int cycles_per_line = 63;

/// A moment of the frame: 63 times the raster line plus the cycle within it, where cycle 0 is
/// the one in which the line begins and its raster interrupt comes.
inline constexpr int moment_of(int line, int cycle) {
    return cycles_per_line * line + cycle;
}
inline constexpr int line_of(int moment) {
    return moment / cycles_per_line;
}

/// The moment at which a store of a swap routine armed for raster line `start` is made at
/// the earliest: `cycles` processor cycles into the routine (the store's own included), with
/// the interrupt taken at once, the shorter of the two system entries, and the processor
/// stopped only in the cycles in which the VIC-II holds the bus: the fetches of the sprites
/// that `shown` names and the character fetches of the bad lines.
int earliest_store(int start, int cycles, const sprites_on_line& shown);

/// The moment at which such a store is made at the latest: the interrupt taken after the
/// display program's jump and not before `resumed` (the moment the previous routine has
/// returned), the longer system entry, and the processor stopped in every cycle in which the
/// VIC-II asks for the bus, the three cycles of warning before its fetches included.
int latest_store(int start, int resumed, int cycles, const sprites_on_line& shown);

/// The moment at which the processor, after a store made at the latest at `store`, has made
/// `cycles` more cycles of its own.
int latest_after(int store, int cycles, const sprites_on_line& shown);

/// The raster line in which zarnit-view makes such a store: it counts each line's cycles as
/// a whole, and the routine's first store 38 cycles after the line begins.
int view_store_line(int start, int cycles, const sprites_on_line& shown);

}  // namespace zarnit::Spriteoverlays
