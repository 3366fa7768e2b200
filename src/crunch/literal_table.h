// A code for the literal bytes of a stream: the most frequent bytes in a small table of tiers,
// each read with a few bits, the others escaped to plain bytes. The cruncher chooses one for
// each segment from the literal bytes of its parse, and prices the parse's literals with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zarnit {

/// How many times each byte value is a literal.
using literal_counts = std::array<std::uint64_t, 256>;

/// Tiers of table entries, the most frequent bytes first. A byte of tier k of `tiers` is
/// coded as k ones and a zero, then its place in the tier in the tier's width of bits (a
/// tier of width w holds 2^w entries); `tiers` ones escape to a plain byte. With no tiers
/// every literal is a plain byte, as without a table.
struct literal_code {
    std::vector<unsigned> tier_widths;
    std::vector<std::uint8_t> entries;     ///< tier after tier, most frequent first
    std::array<std::uint8_t, 256> bits{};  ///< each byte's code, in bits
    /// Each byte's tier (`escaped` for a byte outside the table) and its place in the tier.
    std::array<std::uint8_t, 256> tier{};
    std::array<std::uint8_t, 256> place{};
    static constexpr std::uint8_t escaped = 0xff;

    /// Bits of the description in front of the stream: the number of tiers and, with tiers,
    /// each one's marker and first place, the page where table-coded runs stop, the number of
    /// entries and the entries.
    std::uint64_t description_bits() const;
};

/// The most tiers and the widest tier that a code may have.
constexpr std::size_t most_literal_tiers = 3;
constexpr unsigned widest_literal_tier = 7;

/// The code of the fewest bits (description and literals) for literals of `counts`, with at
/// most `most_entries` table entries.
literal_code choose_literal_code(const literal_counts& counts, std::size_t most_entries);

/// The bits of literals of `counts` coded with `code`, without its description.
std::uint64_t coded_literal_bits(const literal_code& code, const literal_counts& counts);

}  // namespace zarnit
