// The crunched format: constants that the cruncher, the decruncher model and the 6502
// decruncher share. HACKING.md describes the format.
#pragma once

#include <cstddef>

namespace zarnit::crunch_format {

/// A new offset less one is coded as its high part plus one in an Elias gamma code, then its
/// low bits as they are.
constexpr unsigned offset_low_bits = 4;
/// The high code that ends a segment's stream: offsets reach 65536 at most, so a real
/// offset's high code is 4096 at most; the decoder ends a segment on 8192 or more.
constexpr unsigned end_of_segment = 8192;
/// The largest value an Elias gamma code may carry: the decoder counts in 16 bits.
constexpr unsigned largest_code = 65535;
/// A new offset's match copies two bytes at least; its length is coded less one.
constexpr unsigned shortest_new_match = 2;
/// The last offset at the start of every segment.
constexpr unsigned first_offset = 1;
/// The size of the destination address in front of each segment's stream (high byte first;
/// a high byte of 0 ends the data).
constexpr std::size_t segment_header_size = 2;

}  // namespace zarnit::crunch_format
