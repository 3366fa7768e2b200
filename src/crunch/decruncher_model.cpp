#include "crunch/decruncher_model.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "common/error.h"
#include "crunch/crunch_format.h"

namespace zarnit {
namespace {

/// The decruncher's state: its pointers and its byte of flags, as in zero page.
class decruncher {
public:
    /// Reads the crunched data from `source` and writes into `memory`, which may be the same.
    decruncher(const c64_memory& source, c64_memory& memory, const decrunch_region& region,
               const std::string& name, const crunch_format::stream_codes& codes)
        : m_source(source),
          m_memory(memory),
          m_region(region),
          m_name(name),
          m_codes(codes),
          m_in(region.data_start) {}

    decrunch_outcome run() {
        decrunch_outcome outcome;
        outcome.lowest_in_place_start = std::numeric_limits<int>::min();
        m_outcome = &outcome;
        while (true) {
            int high = read_byte();
            if (high == 0) {
                break;
            }
            m_out = high << 8 | read_byte();
            outcome.segments.push_back({m_out, 0});
            decrunch_segment();
            outcome.segments.back().size = m_out - outcome.segments.back().address;
        }
        return outcome;
    }

private:
    void decrunch_segment() {
        if (m_codes.literal_tables) {
            read_literal_table();
        }
        m_bits = 0x80;  // empty: the next bit loads a byte
        m_recent_less_one.fill(crunch_format::first_offset - 1);
        // The stream opens with a literal run.
        while (true) {
            copy_literals(gamma());
            // After a literal run: 1 a new offset; 00 the last offset; 010, 011 the others
            // (with one recent offset: 0 the last offset).
            if (bit() == 1) {
                if (!new_match()) {
                    return;
                }
            } else {
                recent_match(m_codes.recent_offsets == 1 || bit() == 0 ? 0 : 1 + bit());
            }
            // After a match: 0 a literal run; 10 a new offset; 110, 111 the older offsets
            // (with one recent offset: 1 a new offset).
            while (bit() == 1) {
                if (m_codes.recent_offsets == 1 || bit() == 0) {
                    if (!new_match()) {
                        return;
                    }
                } else {
                    recent_match(1 + bit());
                }
            }
        }
    }

    /// A match at the recent offset `which`, which moves to the front.
    void recent_match(int which) {
        std::rotate(m_recent_less_one.begin(), m_recent_less_one.begin() + which,
                    m_recent_less_one.begin() + which + 1);
        copy_match(gamma());
    }

    /// A match at a new offset; false at the end code.
    bool new_match() {
        unsigned high = gamma();
        if (high >= crunch_format::end_of_segment) {
            return false;
        }
        // The low bits shift in behind the high code, which is one more than the high part.
        unsigned value = high;
        for (unsigned k = 0; k < m_codes.offset_low_bits; ++k) {
            value = value << 1 | bit();
        }
        if (value - (1u << m_codes.offset_low_bits) > 0xffff) {
            fail("an offset beyond 64 KiB");
        }
        std::copy_backward(m_recent_less_one.begin(), m_recent_less_one.end() - 1,
                           m_recent_less_one.end());
        m_recent_less_one[0] = value - (1u << m_codes.offset_low_bits);
        copy_match(gamma() + 1);
        return true;
    }

    /// The segment's table of literal bytes: its tiers' markers and first entries, the page
    /// where table-coded runs stop, and the entries.
    void read_literal_table() {
        m_tiers = static_cast<unsigned>(read_byte());
        m_until_page = static_cast<int>(m_tiers);
        if (m_tiers == 0) {
            return;
        }
        if (m_tiers > m_marker.size()) {
            fail("a literal table of " + std::to_string(m_tiers) + " tiers");
        }
        for (unsigned tier = 0; tier < m_tiers; ++tier) {
            m_marker[tier] = static_cast<unsigned>(read_byte());
            m_first[tier] = static_cast<unsigned>(read_byte());
        }
        m_until_page = read_byte();
        std::size_t entries = static_cast<std::size_t>(read_byte());
        if (entries == 0 || entries > crunch_format::most_table_entries) {
            fail("a literal table of " + std::to_string(entries) + " entries");
        }
        m_table.resize(entries);
        for (std::uint8_t& entry : m_table) {
            entry = static_cast<std::uint8_t>(read_byte());
        }
    }

    void copy_literals(unsigned length) {
        // Runs of 256 bytes or more, and runs from the table's end on, are plain bytes.
        const bool through_table =
            length < crunch_format::table_run_limit && (m_out >> 8) < m_until_page;
        for (unsigned k = 0; k < length; ++k) {
            int value = through_table ? table_literal() : read_byte();
            write_byte(value);
        }
    }

    /// A literal through the table: k ones and a zero pick tier k, then the bits of its place
    /// shift in behind the tier's marker until the marker leaves; as many ones as tiers
    /// escape to a plain byte.
    int table_literal() {
        unsigned tier = 0;
        while (bit() == 1) {
            if (++tier == m_tiers) {
                return read_byte();
            }
        }
        unsigned place = m_marker[tier];
        if (place != 0) {
            bool marker_out = false;
            while (!marker_out) {
                marker_out = (place & 0x80) != 0;
                place = ((place << 1) | static_cast<unsigned>(bit())) & 0xff;
            }
        }
        unsigned index = (place + m_first[tier]) & 0xff;
        if (index >= m_table.size()) {
            fail("a literal beyond its table");
        }
        return m_table[index];
    }

    void copy_match(unsigned length) {
        // The decoder counts the length in 16 bits.
        length &= 0xffff;
        int from = (m_out - static_cast<int>(m_recent_less_one[0]) - 1) & 0xffff;
        for (unsigned k = 0; k < length; ++k) {
            write_byte(m_memory[(from + k) & 0xffff]);
        }
    }

    /// The interlaced Elias gamma code: a flag of 1 ends it, a flag of 0 is followed by the
    /// next bit of the value.
    unsigned gamma() {
        unsigned value = 1;
        while (bit() == 0) {
            value = value << 1 | bit();
            if (value > 0xffff) {
                fail("a length code of more than 16 bits");
            }
        }
        return value;
    }

    int bit() {
        int next = m_bits >> 7;
        m_bits = (m_bits << 1) & 0xff;
        if (m_bits == 0) {
            // The marker bit has left: the next byte's top bit, and a marker behind the rest.
            int loaded = read_byte();
            next = loaded >> 7;
            m_bits = (loaded << 1 | 1) & 0xff;
        }
        return next;
    }

    int read_byte() {
        if (m_in >= m_region.data_end) {
            fail("the crunched data ends early");
        }
        return m_source[m_in++];
    }

    void write_byte(int value) {
        if (m_out < m_region.lowest_write || m_out >= m_region.write_end) {
            fail("the crunched data writes outside $" + hex(m_region.lowest_write) + "-$" +
                 hex(m_region.write_end - 1));
        }
        if (&m_source == &m_memory && m_out >= m_in && m_out < m_region.data_end) {
            fail("the crunched data overwrites itself before it is read");
        }
        int read_so_far = m_in - m_region.data_start;
        m_outcome->lowest_in_place_start =
            std::max(m_outcome->lowest_in_place_start, m_out - read_so_far + 1);
        m_memory[m_out++] = static_cast<std::uint8_t>(value);
    }

    static std::string hex(int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", value);
        return text;
    }

    [[noreturn]] void fail(const std::string& what) const { throw error(m_name + ": " + what); }

    const c64_memory& m_source;
    c64_memory& m_memory;
    const decrunch_region& m_region;
    const std::string& m_name;
    const crunch_format::stream_codes& m_codes;
    decrunch_outcome* m_outcome = nullptr;
    int m_in;
    int m_out = 0;
    int m_bits = 0x80;
    /// The segment's literal table: tiers, each one's marker and first entry, the page where
    /// table-coded runs stop (0: none are), the entries.
    unsigned m_tiers = 0;
    std::array<unsigned, 3> m_marker{};
    std::array<unsigned, 3> m_first{};
    int m_until_page = 0;
    std::vector<std::uint8_t> m_table;
    /// The recent offsets less one, the last one first.
    std::array<unsigned, crunch_format::recent_offsets> m_recent_less_one{};
};

}  // namespace

decrunch_outcome decrunch_in_memory(c64_memory& memory, const decrunch_region& region,
                                    const std::string& name,
                                    const crunch_format::stream_codes& codes) {
    return decruncher(memory, memory, region, name, codes).run();
}

decrunch_outcome decrunch_apart(const std::vector<std::uint8_t>& data, c64_memory& memory,
                                const std::string& name, const crunch_format::stream_codes& codes) {
    // The data is read from a memory of its own, so no write can reach it.
    c64_memory source{};
    if (data.size() > source.size()) {
        throw error(name + ": " + std::to_string(data.size()) +
                    " bytes of crunched data do not fit in 64 KiB");
    }
    std::copy(data.begin(), data.end(), source.begin());
    memory.fill(0);
    decrunch_region region{0, static_cast<int>(data.size()), 0, 0x10000};
    return decruncher(source, memory, region, name, codes).run();
}

}  // namespace zarnit
