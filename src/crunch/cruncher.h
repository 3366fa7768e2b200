// The cruncher: an LZ77 stream for the 6502 decruncher, parsed for the fewest bits.
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <vector>

namespace zarnit {

/// The bytes of `data` (1 to 65535 bytes) as one segment's stream at address 0, without the
/// segment's address: the table of literal bytes, literal runs, matches at a new offset and
/// at the recent offsets in the variable-length codes of the format, chosen by a shortest
/// path over the byte positions on their cost in bits, and the end code.
std::vector<std::uint8_t> crunch_stream(std::span<const std::uint8_t> data);

/// A stream and what its parse chose: which bytes are literals, and how many literal runs
/// and matches it holds.
struct priced_stream {
    std::vector<std::uint8_t> bytes;
    std::vector<bool> literal;
    std::size_t literal_runs = 0;
    std::size_t matches = 0;
};

/// The stream of `data` as `crunch_stream` makes it, but parsed as though the byte at each
/// position cost `literal_bits` of that position as a literal (8 for a plain byte): the parse
/// for a code of the literals, whose bytes the stream still holds plain.
priced_stream crunch_stream_priced(std::span<const std::uint8_t> data,
                                   std::span<const std::uint8_t> literal_bits);

/// A block of memory that the program holds, at its address.
struct memory_segment {
    int address = 0;
    std::vector<std::uint8_t> bytes;
};

/// The crunched data of the segments, in address order: for each, its address (high byte
/// first) and its stream; then one zero byte. The segments must not overlap and must lie in
/// $0100-$FFFF. Literals go through each segment's table only as far as an estimate of the
/// 6502 decruncher's cycles (never below the real ones, the start-up's move of the data
/// included) stays within `cycle_limit`.
std::vector<std::uint8_t> crunch_segments(
    const std::vector<memory_segment>& segments,
    double cycle_limit = std::numeric_limits<double>::infinity());

/// The crunched data of `crunch_segments` and the estimate of the cycles that a crunched
/// program takes to decrunch it, its start-up included: never below the real 6502 code's.
struct crunched_segments {
    std::vector<std::uint8_t> data;
    double estimated_cycles = 0;
};
crunched_segments crunch_segments_estimated(const std::vector<memory_segment>& segments,
                                            double cycle_limit);

}  // namespace zarnit
