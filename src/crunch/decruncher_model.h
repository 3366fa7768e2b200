// The decruncher of the display programs, step for step in C++: the same reads and writes in
// the same order as the 6502 code, so that what it proves holds for the machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "crunch/crunch_format.h"

namespace zarnit {

/// The 64 KiB that the decruncher sees.
using c64_memory = std::array<std::uint8_t, 0x10000>;

/// Where the crunched data lies and where the decruncher may write.
struct decrunch_region {
    int data_start = 0;    ///< the first byte of the crunched data
    int data_end = 0;      ///< one past its last byte
    int lowest_write = 0;  ///< the lowest address a segment may fill
    int write_end = 0;     ///< one past the highest
};

/// What a decrunch did: the memory it filled, segment by segment.
struct decrunch_outcome {
    struct filled {
        int address;
        int size;
    };
    std::vector<filled> segments;
    /// The lowest `data_start` at which the data, decrunched in place, is read before any
    /// write reaches it: one more than the largest write address less the bytes read by then.
    int lowest_in_place_start = 0;
};

/// Decrunches the crunched data in `memory` into place, as the 6502 decruncher does: the
/// segments in turn, forward, each from its own stream. Data that would be read past its end,
/// a write outside the region's writable addresses or onto crunched bytes not yet read, and
/// a length code of more than 16 bits end with a one-line message that names `name`.
/// `codes`: the format version's codes (an older program's data is read with its own).
decrunch_outcome decrunch_in_memory(
    c64_memory& memory, const decrunch_region& region, const std::string& name,
    const crunch_format::stream_codes& codes = crunch_format::current_codes);

/// The segments of crunched `data` decrunched apart from it, into a zero-filled memory: the
/// memory and what was filled. Throws as `decrunch_in_memory` does.
decrunch_outcome decrunch_apart(
    const std::vector<std::uint8_t>& data, c64_memory& memory, const std::string& name,
    const crunch_format::stream_codes& codes = crunch_format::current_codes);

}  // namespace zarnit
