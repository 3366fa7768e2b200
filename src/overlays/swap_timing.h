#pragma once

#include <functional>

namespace zarnit::Spriteoverlays {

/// The hardware sprites that show a row on a raster line: bit i for hardware sprite i.
using sprites_on_line = std::function<unsigned(int line)>;

/// The raster line in which a store of a swap routine that starts at raster line `start`
/// lands at the earliest: `cycles` processor cycles into the routine (the store's own
/// included), with the interrupt taken at once and the processor never stopped by the
/// VIC-II.
int earliest_store_line(int start, int cycles);

/// The raster line in which such a store lands at the latest: the interrupt taken after the
/// display program's jump, the processor stopped for the fetches of the sprites that `shown`
/// names and for the bad lines of the bitmap, and counting only the cycles before cycle 55,
/// so that the sprite Y compare and the pointer fetches at the end of that line see it.
int latest_store_line(int start, int cycles, const sprites_on_line& shown);

}  // namespace zarnit::Spriteoverlays
