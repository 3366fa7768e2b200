// The crunched format: constants that the cruncher, the decruncher model and the 6502
// decruncher share. HACKING.md describes the format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

/// Each segment's stream opens with a table of literal bytes (version 3): a byte with the
/// number of tiers (0: no table; every literal is a plain byte). With tiers: for each tier its
/// marker (see `tier_marker`) and the place of its first entry in the table, then the high
/// byte of the address where table-coded runs stop, the number of entries, and the entries.
/// A literal run shorter than `table_run_limit` that starts below that address codes each
/// byte by its tier: tier k as k ones and a zero, then its place in the tier in the tier's
/// width of bits, the top bit first; as many ones as there are tiers escape to a plain byte
/// in the stream. The decruncher copies the table to `literal_table_address`.
constexpr std::size_t most_table_entries = 128;
constexpr unsigned table_run_limit = 256;
constexpr int literal_table_address = 0x0100;
/// A tier of `width` bits (2^width entries) as the decruncher reads it: a byte with one bit
/// set that leaves it after `width` shifts (0 for a tier of one entry, which reads no bits).
constexpr std::uint8_t tier_marker(unsigned width) {
    return width == 0 ? 0 : static_cast<std::uint8_t>(0x100 >> width);
}

/// How a version of the format codes its streams. Version 3 (written now) opens each
/// segment's stream with a table of literal bytes; version 2 had none (its literals are
/// plain bytes), with three recent offsets and six low bits of a new offset; version 1 kept
/// the last offset alone (after a literal run: 0 a match at it, 1 a new offset; after a
/// match: 0 a literal run, 1 a new offset) and four low bits. Programs and shows of versions
/// 1 and 2 are still read.
struct stream_codes {
    std::size_t recent_offsets;
    unsigned offset_low_bits;
    bool literal_tables;
};
constexpr stream_codes current_codes{recent_offsets, offset_low_bits, true};
constexpr stream_codes second_codes{recent_offsets, offset_low_bits, false};
constexpr stream_codes first_codes{1, 4, false};

}  // namespace zarnit::crunch_format
