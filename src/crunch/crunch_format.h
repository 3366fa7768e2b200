// The crunched format: constants that the cruncher, the decruncher model and the 6502
// decruncher share. HACKING.md describes the format.
#pragma once

#include <array>
#include <cstddef>

namespace zarnit::crunch_format {

/// A new offset less one is coded as its high part plus one in an Elias gamma code, then its
/// low bits as they are.
constexpr unsigned offset_low_bits = 6;
/// The high code that ends a segment's stream: offsets reach 65536 at most, so a real
/// offset's high code is 1024 at most; the decoder ends a segment on 8192 or more.
constexpr unsigned end_of_segment = 8192;
/// The largest value an Elias gamma code may carry: the decoder counts in 16 bits.
constexpr unsigned largest_code = 65535;
/// A new offset's match copies two bytes at least; its length is coded less one.
constexpr unsigned shortest_new_match = 2;
/// The offsets that a match may take again without coding them: the last one first. A match
/// at a new offset pushes the oldest out; a match at a recent one moves it to the front.
constexpr std::size_t recent_offsets = 3;
/// Every recent offset at the start of every segment.
constexpr unsigned first_offset = 1;
/// The size of the destination address in front of each segment's stream (high byte first;
/// a high byte of 0 ends the data).
constexpr std::size_t segment_header_size = 2;

/// What follows a literal run, read bit by bit: 1 a match at a new offset; 00 a match at the
/// last offset; 010 and 011 at the second and third recent offsets.
constexpr unsigned new_after_literals_bits = 1;
constexpr std::array<unsigned, recent_offsets> recent_after_literals_bits = {2, 3, 3};
/// What follows a match: 0 a literal run; 10 a match at a new offset; 110 and 111 at the
/// second and third recent offsets (the last one would have made the match longer).
constexpr unsigned literals_after_match_bits = 1;
constexpr unsigned new_after_match_bits = 2;
constexpr unsigned recent_after_match_bits = 3;

/// How a version of the format codes its streams. Version 2 (written now) keeps three recent
/// offsets and six low bits of a new offset; version 1 kept the last offset alone (after a
/// literal run: 0 a match at it, 1 a new offset; after a match: 0 a literal run, 1 a new
/// offset) and four low bits. Programs and shows of version 1 are still read.
struct stream_codes {
    std::size_t recent_offsets;
    unsigned offset_low_bits;
};
constexpr stream_codes current_codes{recent_offsets, offset_low_bits};
constexpr stream_codes first_codes{1, 4};

}  // namespace zarnit::crunch_format
