#pragma once

// Crunched streams written by hand, code by code, as HACKING.md describes the format: each
// with the bytes it must give, for the decruncher model and the 6502 decruncher alike. A
// match names the offset it must copy from, so that a decruncher that keeps its recent
// offsets in the wrong order copies the wrong bytes.

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace zarnit::testing_support {

struct crunch_code {
    enum class kind { literals, new_offset, recent } what;
    std::vector<std::uint8_t> bytes;  ///< of a literal run
    unsigned offset = 0;              ///< the offset the match copies from
    unsigned length = 0;              ///< of a match
    unsigned which = 0;               ///< 0-2: the recent offset a match takes
};

inline crunch_code literals(std::vector<std::uint8_t> bytes) {
    return {crunch_code::kind::literals, std::move(bytes)};
}
inline crunch_code literals(const std::string& text) {
    return literals(std::vector<std::uint8_t>(text.begin(), text.end()));
}
inline crunch_code new_offset(unsigned offset, unsigned length) {
    return {crunch_code::kind::new_offset, {}, offset, length};
}
inline crunch_code recent(unsigned which, unsigned offset, unsigned length) {
    return {crunch_code::kind::recent, {}, offset, length, which};
}

/// Bits and bytes in the order the decruncher reads them: a flag byte is taken from the
/// stream when its first bit is needed.
class hand_stream {
public:
    void bit(int value) {
        if (m_left == 0) {
            m_flags = m_bytes.size();
            m_bytes.push_back(0);
            m_left = 8;
        }
        --m_left;
        m_bytes[m_flags] |= static_cast<std::uint8_t>(value << m_left);
    }
    void bits(const char* code) {
        for (; *code; ++code) {
            bit(*code == '1');
        }
    }
    void gamma(unsigned value) {
        for (int k = std::bit_width(value) - 2; k >= 0; --k) {
            bit(0);
            bit((value >> k) & 1);
        }
        bit(1);
    }
    std::vector<std::uint8_t> m_bytes;

private:
    std::size_t m_flags = 0;
    int m_left = 0;
};

/// A segment's table of literal bytes: each tier's width in bits, the entries tier after tier,
/// and the page where runs through the table stop. No tiers: no table.
struct hand_table {
    std::vector<unsigned> widths;
    std::string entries;
    int until_page = 0;
};

/// The table's description in front of the stream: the number of tiers; with tiers, each
/// one's marker (a bit that leaves after the width's shifts, 0 for one entry) and first entry,
/// the page, the number of entries and the entries.
inline void write_hand_table(hand_stream& out, const hand_table& table) {
    out.m_bytes.push_back(static_cast<std::uint8_t>(table.widths.size()));
    if (table.widths.empty()) {
        return;
    }
    unsigned first = 0;
    for (unsigned width : table.widths) {
        out.m_bytes.push_back(static_cast<std::uint8_t>(width == 0 ? 0 : 0x100 >> width));
        out.m_bytes.push_back(static_cast<std::uint8_t>(first));
        first += 1u << width;
    }
    out.m_bytes.push_back(static_cast<std::uint8_t>(table.until_page));
    out.m_bytes.push_back(static_cast<std::uint8_t>(table.entries.size()));
    out.m_bytes.insert(out.m_bytes.end(), table.entries.begin(), table.entries.end());
}

/// A literal through the table: k ones and a zero for tier k, then its place in the tier;
/// a byte that no tier holds: a one per tier, then the byte.
inline void write_table_literal(hand_stream& out, const hand_table& table, std::uint8_t value) {
    std::size_t at = table.entries.find(static_cast<char>(value));
    unsigned first = 0;
    for (unsigned tier = 0; tier < table.widths.size(); ++tier) {
        unsigned size = 1u << table.widths[tier];
        if (at != std::string::npos && at < first + size) {
            for (unsigned k = 0; k < tier; ++k) {
                out.bit(1);
            }
            out.bit(0);
            for (int k = static_cast<int>(table.widths[tier]) - 1; k >= 0; --k) {
                out.bit(((at - first) >> k) & 1);
            }
            return;
        }
        first += size;
    }
    for (std::size_t k = 0; k < table.widths.size(); ++k) {
        out.bit(1);
    }
    out.m_bytes.push_back(value);
}

/// One segment's crunched data (its address, the stream, the end of the data) of `codes`,
/// which start with a literal run, and the bytes the segment must hold. Literal runs under
/// 256 bytes that start below the table's page go through the table.
struct hand_crunched {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> filled;
};

inline hand_crunched crunched_by_hand(int address, const std::vector<crunch_code>& codes,
                                      const hand_table& table = {}) {
    hand_stream out;
    out.m_bytes = {static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    write_hand_table(out, table);
    std::vector<std::uint8_t> filled;
    bool after_literals = false;
    for (const crunch_code& code : codes) {
        switch (code.what) {
            case crunch_code::kind::literals:
                if (!filled.empty()) {
                    out.bits("0");
                }
                out.gamma(static_cast<unsigned>(code.bytes.size()));
                if (code.bytes.size() < 256 &&
                    (address + static_cast<int>(filled.size())) >> 8 < table.until_page) {
                    for (std::uint8_t value : code.bytes) {
                        write_table_literal(out, table, value);
                    }
                } else {
                    out.m_bytes.insert(out.m_bytes.end(), code.bytes.begin(), code.bytes.end());
                }
                filled.insert(filled.end(), code.bytes.begin(), code.bytes.end());
                after_literals = true;
                continue;
            case crunch_code::kind::new_offset:
                out.bits(after_literals ? "1" : "10");
                out.gamma(((code.offset - 1) >> 6) + 1);
                for (int k = 5; k >= 0; --k) {
                    out.bit(((code.offset - 1) >> k) & 1);
                }
                out.gamma(code.length - 1);
                break;
            case crunch_code::kind::recent: {
                const char* after_literals_codes[] = {"00", "010", "011"};
                const char* after_match_codes[] = {"", "110", "111"};
                out.bits(after_literals ? after_literals_codes[code.which]
                                        : after_match_codes[code.which]);
                out.gamma(code.length);
                break;
            }
        }
        for (unsigned k = 0; k < code.length; ++k) {
            filled.push_back(filled[filled.size() - code.offset]);
        }
        after_literals = false;
    }
    out.bits(after_literals ? "1" : "10");
    out.gamma(8192);
    out.m_bytes.push_back(0);
    return {out.m_bytes, filled};
}

inline std::vector<std::uint8_t> seeded_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

/// Bytes that seldom repeat as strings but some of whose values come much more often than
/// others (each value's chance halves every `spread` values): literals a table codes well.
inline std::vector<std::uint8_t> skewed_bytes(std::size_t size, unsigned seed, double spread) {
    std::mt19937 random(seed);
    std::geometric_distribution<int> rank(1 - std::exp2(-1 / spread));
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(rank(random) * 73 + 5);
    }
    return bytes;
}

/// A bitmap's 25 rows of 40 cells of 8 bytes, each cell one of four patterns and mostly the
/// one above: its bytes repeat at offsets 8, 16, 320 and others, in turn.
inline std::vector<std::uint8_t> bitmap_like_bytes(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> patterns = seeded_bytes(4 * 8, seed);
    std::vector<unsigned> row(40);
    std::vector<std::uint8_t> bytes;
    for (int r = 0; r < 25; ++r) {
        for (unsigned& cell : row) {
            if (r == 0 || random() % 4 == 0) {
                cell = random() % 4;
            }
            bytes.insert(bytes.end(), patterns.begin() + cell * 8, patterns.begin() + cell * 8 + 8);
        }
    }
    return bytes;
}

struct hand_stream_case {
    const char* name;
    std::vector<crunch_code> codes;
    hand_table table;
};

inline void PrintTo(const hand_stream_case& c, std::ostream* os) {
    *os << c.name;
}

/// Every code of the format, with the recent offsets in each order they can take.
inline std::vector<hand_stream_case> hand_stream_cases() {
    return {
        // abcd abcd xy xy z yxy yy x q yy
        {"RecentOffsetsMoveToTheFront",
         {literals("abcd"), new_offset(4, 4), literals("xy"), new_offset(2, 2), literals("z"),
          recent(1, 4, 3),  // after literals, the second: 4 2 1
          recent(2, 1, 2),  // after a match, the third: 1 4 2
          recent(1, 4, 1),  // one byte at the second: 4 1 2
          literals("q"), recent(0, 4, 2)},
         {}},
        // Offsets whose high part is 0-3 fit in a byte with their six low bits, 4 and up take
        // two; a match of 256 bytes or more at a recent offset copies whole pages first.
        {"NewOffsetsAtTheirBoundaries",
         {literals(seeded_bytes(400, 1)), new_offset(256, 3), new_offset(257, 3), new_offset(64, 2),
          new_offset(65, 2), new_offset(300, 4), literals("k"), recent(2, 64, 300),  // 64 300 65
          recent(1, 300, 1),                                                         // 300 64 65
          new_offset(700, 2), literals("end")},
         {}},
        // A high part of 255 or more takes the decruncher's 16-bit path; 254 does not.
        {"FarOffsets",
         {literals(seeded_bytes(17000, 2)), new_offset(16321, 5), new_offset(16320, 5),
          recent(1, 16321, 1), recent(2, 1, 3)},
         {}},
        // Tiers of 2, 1 and 4 entries (00-01, 10, 110xx), the escape 111 with a plain byte:
        // every tier in runs between matches; a run of 256 bytes or more is plain; from page
        // $13 on runs are plain again.
        {"TableTiers",
         {literals("tea"), new_offset(2, 3), literals("snow!"), recent(0, 2, 2),
          literals(seeded_bytes(300, 3)), new_offset(7, 100), literals("east"),
          recent(2, 1, 30),  // 1 7 2
          literals("notes"), new_offset(300, 400), literals("a tin")},
         {{1, 0, 2}, "etaoins", 0x13}},
        // One tier of one entry, read without bits (0); anything else escapes (1).
        {"TableOfOneEntry",
         {literals("aaxa"), new_offset(3, 4), literals("zaa")},
         {{0}, "a", 0xff}},
        // A table whose bytes never come: every literal escapes.
        {"EscapesOnly",
         {literals("plain"), new_offset(5, 6), literals("bytes")},
         {{2, 0}, "wxyzq", 0xff}},
    };
}

}  // namespace zarnit::testing_support
