#include "crunch/cruncher.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "common/error.h"
#include "common/parallel_tasks.h"
#include "crunch/crunch_format.h"
#include "crunch/literal_table.h"

namespace zarnit {
namespace {

using crunch_format::end_of_segment;
using crunch_format::first_offset;
using crunch_format::largest_code;
using crunch_format::offset_low_bits;
using crunch_format::recent_offsets;
using crunch_format::shortest_new_match;

constexpr std::uint32_t unreached = std::numeric_limits<std::uint32_t>::max();
// Arrivals kept per byte position, each in its own state: its recent offsets and whether a
// literal run ends there.
constexpr int arrivals_per_position = 8;
// Candidates looked at per position in the hash chain of two-byte prefixes.
constexpr int chain_depth = 96;
// Every match length up to this one is tried; above it only the longest length of each code
// size and the match's full length.
constexpr unsigned every_length_up_to = 18;
// Past this length a match is followed to its end without new searches.
constexpr std::uint32_t long_match = 64;
// Costs are counted in eighths of a bit. Each literal run and each match costs the decruncher
// time beyond its bits: the path pays three quarters of a bit for it, so that the few bits
// that many short steps save do not cost much more time than they are worth (without the
// toll the slowest multicolor photo decrunches in 0.93 s instead of 0.86 s, for under 0.1%
// of size).
constexpr std::uint32_t eighths = 8;
constexpr std::uint32_t step_penalty = 6;
constexpr std::uint8_t plain_literal_bits = 8;
// The start-up copies the decruncher and moves the crunched data up before the decrunch:
// cycles in all and a byte.
constexpr double start_up_cycles = 20'000;
constexpr double moved_byte_cycles = 12;

// Offsets fit 16 bits, as a segment holds at most 65535 bytes: the parse's arrivals stay
// small, and the parse is bound by the memory they take.
using recent_list = std::array<std::uint16_t, crunch_format::recent_offsets>;

/// Bits of the Elias gamma code of `value` (1 or more): one flag per bit after the leading
/// one, each with that bit, and the closing flag.
std::uint32_t gamma_bits(std::uint32_t value) {
    return 2 * static_cast<std::uint32_t>(std::bit_width(value) - 1) + 1;
}

/// Bits of a new offset (1-65536): the gamma code of its high part plus one, and its low bits.
std::uint32_t offset_bits(std::uint32_t offset) {
    return gamma_bits(((offset - 1) >> offset_low_bits) + 1) + offset_low_bits;
}

/// The recent offsets after a match at a new offset.
recent_list pushed(const recent_list& recent, std::uint32_t offset) {
    recent_list next;
    next[0] = static_cast<std::uint16_t>(offset);
    std::copy(recent.begin(), recent.end() - 1, next.begin() + 1);
    return next;
}

/// The recent offsets after a match at the recent offset `which`: it moves to the front.
recent_list moved_to_front(const recent_list& recent, std::size_t which) {
    recent_list next = recent;
    for (std::size_t k = which; k > 0; --k) {
        next[k] = next[k - 1];
    }
    next[0] = recent[which];
    return next;
}

/// How a step arrives at a byte position.
enum class step_kind : std::uint8_t { literal, new_offset, recent };

/// The way to a byte position: its cost so far and the state the decoder is in there.
struct arrival {
    std::uint32_t cost = unreached;
    recent_list recent = {first_offset, first_offset, first_offset};
    std::uint32_t literal_run = 0;  ///< bytes of the literal run that ends here; 0 after a match
    std::uint16_t length = 0;       ///< of the step that arrives: 1 for a literal
    std::uint16_t offset = 0;       ///< of the match that arrives
    std::uint8_t from_slot = 0;     ///< the arrival at the step's start
    step_kind kind = step_kind::literal;
    std::uint8_t which = 0;  ///< the recent offset that a match at a recent offset takes
};

/// Whether two arrivals have the same recent offsets (compared in line: the parse does it for
/// nearly every candidate).
bool same_offsets(const recent_list& a, const recent_list& b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

/// The candidate arrivals of every position, the cheapest first.
class arrival_table {
public:
    explicit arrival_table(std::size_t positions) : m_arrivals(positions * arrivals_per_position) {}

    arrival* at(std::size_t position) { return &m_arrivals[position * arrivals_per_position]; }

    /// Keeps `candidate` when it is cheaper than the arrival in the same state, or than the
    /// dearest one.
    void offer(std::size_t position, const arrival& candidate) {
        arrival* slots = at(position);
        // Dearer than every arrival kept: most candidates end here.
        if (candidate.cost >= slots[arrivals_per_position - 1].cost) {
            return;
        }
        bool in_run = candidate.literal_run > 0;
        int replace = arrivals_per_position - 1;
        for (int i = 0; i < arrivals_per_position; ++i) {
            if (slots[i].cost != unreached && same_offsets(slots[i].recent, candidate.recent) &&
                (slots[i].literal_run > 0) == in_run) {
                replace = i;
                break;
            }
        }
        if (candidate.cost >= slots[replace].cost) {
            return;
        }
        slots[replace] = candidate;
        // Back into cost order.
        for (int i = replace; i > 0 && slots[i].cost < slots[i - 1].cost; --i) {
            std::swap(slots[i], slots[i - 1]);
        }
        for (int i = replace; i + 1 < arrivals_per_position && slots[i + 1].cost < slots[i].cost;
             ++i) {
            std::swap(slots[i], slots[i + 1]);
        }
    }

private:
    std::vector<arrival> m_arrivals;
};

/// Longest matches: for each position, the matches that are longer than every match at a
/// smaller offset, found in the chains of two-byte prefixes.
class match_finder {
public:
    explicit match_finder(std::span<const std::uint8_t> data)
        : m_data(data), m_head(65536, -1), m_previous(data.size()), m_run(data.size()) {
        // Equal bytes from each position on, to step over long runs when comparing.
        for (std::size_t i = data.size(); i-- > 0;) {
            m_run[i] = i + 1 < data.size() && data[i + 1] == data[i] ? m_run[i + 1] + 1 : 1;
        }
    }

    struct match {
        std::uint32_t offset;
        std::uint32_t length;
    };

    /// The matches at `position` (which must be the next unseen one), and the position added
    /// to the chains.
    const std::vector<match>& find(std::size_t position) {
        if (position + 1 >= m_data.size()) {
            m_found.clear();
            return m_found;
        }
        std::size_t key = m_data[position] | m_data[position + 1] << 8;
        std::size_t limit = std::min<std::size_t>(m_data.size() - position, largest_code);
        // Inside a long match the rest of it is taken as the match here: searching again at
        // every position of a long repeat would cost its length squared.
        if (m_found.size() == 1 && m_found[0].length > long_match) {
            --m_found[0].length;
            m_previous[position] = m_head[key];
            m_head[key] = static_cast<std::int64_t>(position);
            return m_found;
        }
        if (!m_found.empty() && m_found.back().length > long_match) {
            m_found = {{m_found.back().offset, m_found.back().length - 1}};
            m_previous[position] = m_head[key];
            m_head[key] = static_cast<std::int64_t>(position);
            return m_found;
        }
        m_found.clear();
        std::uint32_t best = shortest_new_match - 1;
        int depth = 0;
        for (std::int64_t candidate = m_head[key]; candidate >= 0 && depth < chain_depth;
             candidate = m_previous[candidate], ++depth) {
            std::uint32_t length = length_at(candidate, position, limit);
            if (length > best) {
                best = length;
                m_found.push_back({static_cast<std::uint32_t>(position - candidate), length});
                if (length == limit) {
                    break;
                }
            }
        }
        m_previous[position] = m_head[key];
        m_head[key] = static_cast<std::int64_t>(position);
        return m_found;
    }

    /// How many bytes from `position` equal those from `source`, up to `limit`.
    std::uint32_t length_at(std::size_t source, std::size_t position, std::size_t limit) const {
        std::size_t length = 0;
        while (length < limit && m_data[source + length] == m_data[position + length]) {
            // Inside two runs of one byte the bytes match for the shorter run.
            std::size_t step = std::min(m_run[source + length], m_run[position + length]);
            length += step;
        }
        return static_cast<std::uint32_t>(std::min(length, limit));
    }

private:
    std::span<const std::uint8_t> m_data;
    std::vector<std::int64_t> m_head;  // by the two bytes at a position
    std::vector<std::int64_t> m_previous;
    std::vector<std::size_t> m_run;
    std::vector<match> m_found;
};

/// The match lengths worth trying up to `longest`: every short one, and above those the
/// longest of each code size (coded as `length - less`) and `longest` itself.
template <typename Try>
void for_each_length(std::uint32_t shortest, std::uint32_t longest, std::uint32_t less,
                     Try&& try_length) {
    std::uint32_t length = shortest;
    for (; length <= longest && length <= every_length_up_to; ++length) {
        try_length(length);
    }
    for (std::uint32_t top = 32; top - 1 + less < longest; top *= 2) {
        if (top - 1 + less >= length) {
            try_length(top - 1 + less);
        }
    }
    if (longest >= length) {
        try_length(longest);
    }
}

/// Writes bits and bytes in the order the decoder reads them: a byte of flags is taken from
/// the stream when its first bit is written, as the decoder loads it when it needs that bit.
class stream_writer {
public:
    void bit(int value) {
        if (m_bits_left == 0) {
            m_flag_byte = m_bytes.size();
            m_bytes.push_back(0);
            m_bits_left = 8;
        }
        --m_bits_left;
        if (value) {
            m_bytes[m_flag_byte] |= static_cast<std::uint8_t>(1 << m_bits_left);
        }
    }
    void byte(std::uint8_t value) { m_bytes.push_back(value); }
    void gamma(std::uint32_t value) {
        for (int k = std::bit_width(value) - 2; k >= 0; --k) {
            bit(0);
            bit((value >> k) & 1);
        }
        bit(1);
    }
    std::vector<std::uint8_t> bytes() && { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_flag_byte = 0;
    int m_bits_left = 0;
};

/// The bits of the code that chooses a match at the recent offset `which`, after a literal
/// run or after a match.
std::uint32_t recent_choice_bits(std::size_t which, bool after_literals) {
    return after_literals ? crunch_format::recent_after_literals_bits[which]
                          : crunch_format::recent_after_match_bits;
}

/// The steps of the cheapest path, from the first byte to the last.
std::vector<arrival> cheapest_path(std::span<const std::uint8_t> data,
                                   std::span<const std::uint8_t> literal_bits) {
    std::size_t n = data.size();
    arrival_table table(n + 1);
    arrival start;
    start.cost = 0;
    table.offer(0, start);
    match_finder finder(data);
    // Inside a long match the path takes the whole match: the positions it covers are not
    // followed further, as trying every way through a long repeat costs time and saves
    // nearly nothing.
    std::size_t covered_until = 0;
    for (std::size_t i = 0; i < n; ++i) {
        arrival* here = table.at(i);
        const std::vector<match_finder::match>& matches = finder.find(i);
        if (i < covered_until) {
            continue;
        }
        if (!matches.empty() && matches.back().length > long_match) {
            covered_until = i + matches.back().length;
        }
        for (int slot = 0; slot < arrivals_per_position; ++slot) {
            const arrival& from = here[slot];
            if (from.cost == unreached) {
                break;
            }
            const bool after_literals = from.literal_run > 0;
            // One more literal: a new run needs its choice bit (none at the start) and its
            // length code; a longer run may need a longer code.
            arrival literal = from;
            literal.length = 1;
            literal.offset = 0;
            literal.from_slot = static_cast<std::uint8_t>(slot);
            literal.kind = step_kind::literal;
            literal.literal_run = from.literal_run + 1;
            if (after_literals) {
                literal.cost =
                    from.cost + eighths * (literal_bits[i] + gamma_bits(from.literal_run + 1) -
                                           gamma_bits(from.literal_run));
            } else {
                std::uint32_t choice = i == 0 ? 0 : crunch_format::literals_after_match_bits;
                literal.cost = from.cost + eighths * (literal_bits[i] + choice + gamma_bits(1)) +
                               (i == 0 ? 0 : step_penalty);
            }
            if (literal.literal_run <= largest_code) {
                table.offer(i + 1, literal);
            }
            // Matches at the recent offsets; the last one only after a literal run.
            for (std::size_t which = after_literals ? 0 : 1; which < recent_offsets; ++which) {
                std::uint32_t offset = from.recent[which];
                if (offset > i) {
                    continue;
                }
                std::size_t limit = std::min<std::size_t>(n - i, largest_code);
                std::uint32_t longest = finder.length_at(i - offset, i, limit);
                if (longest > long_match) {
                    covered_until = std::max(covered_until, i + longest);
                }
                std::uint32_t start_cost =
                    from.cost + eighths * recent_choice_bits(which, after_literals) + step_penalty;
                for_each_length(1, longest, 0, [&](std::uint32_t length) {
                    arrival next;
                    next.cost = start_cost + eighths * gamma_bits(length);
                    next.recent = moved_to_front(from.recent, which);
                    next.length = static_cast<std::uint16_t>(length);
                    next.offset = static_cast<std::uint16_t>(offset);
                    next.from_slot = static_cast<std::uint8_t>(slot);
                    next.kind = step_kind::recent;
                    next.which = static_cast<std::uint8_t>(which);
                    table.offer(i + length, next);
                });
            }
            // Matches at a new offset: the offset joins the recent ones, so each arrival
            // leads to its own state.
            if (i == 0) {
                continue;
            }
            std::uint32_t choice = after_literals ? crunch_format::new_after_literals_bits
                                                  : crunch_format::new_after_match_bits;
            for (const match_finder::match& m : matches) {
                std::uint32_t start_cost =
                    from.cost + eighths * (choice + offset_bits(m.offset)) + step_penalty;
                recent_list recent = pushed(from.recent, m.offset);
                for_each_length(shortest_new_match, m.length, 1, [&](std::uint32_t length) {
                    arrival next;
                    next.cost = start_cost + eighths * gamma_bits(length - 1);
                    next.recent = recent;
                    next.length = static_cast<std::uint16_t>(length);
                    next.offset = static_cast<std::uint16_t>(m.offset);
                    next.from_slot = static_cast<std::uint8_t>(slot);
                    next.kind = step_kind::new_offset;
                    table.offer(i + length, next);
                });
            }
        }
    }
    // Back from the end along the chosen arrivals.
    std::vector<arrival> path;
    std::size_t position = n;
    int slot = 0;
    while (position > 0) {
        const arrival& step = table.at(position)[slot];
        check(step.cost != unreached, "crunch: no way to the end of the data");
        path.push_back(step);
        position -= step.length;
        slot = step.from_slot;
    }
    std::reverse(path.begin(), path.end());
    return path;
}

/// Writes the code that chooses what comes next, as a number of bits read from the top.
void write_choice(stream_writer& out, unsigned code, unsigned bits) {
    for (unsigned k = bits; k-- > 0;) {
        out.bit((code >> k) & 1);
    }
}

/// A match at a new offset, or the end code: its choice after a literal run (1) or after a
/// match (10).
void write_new_choice(stream_writer& out, bool after_literals) {
    if (after_literals) {
        write_choice(out, 0b1, crunch_format::new_after_literals_bits);
    } else {
        write_choice(out, 0b10, crunch_format::new_after_match_bits);
    }
}

/// A match at the recent offset `which`: after a literal run 00, 010 or 011; after a match
/// 110 or 111.
void write_recent_choice(stream_writer& out, std::size_t which, bool after_literals) {
    unsigned code =
        after_literals ? (which == 0 ? 0b00 : 0b010 + (which - 1)) : 0b110 + (which - 1);
    write_choice(out, code, recent_choice_bits(which, after_literals));
}

/// A literal run's byte through the table: its tier prefix and its place in the tier, or the
/// escape and the byte.
void write_table_literal(stream_writer& out, const literal_code& code, std::uint8_t value) {
    const std::uint8_t tier = code.tier[value];
    if (tier == literal_code::escaped) {
        for (std::size_t k = 0; k < code.tier_widths.size(); ++k) {
            out.bit(1);
        }
        out.byte(value);
        return;
    }
    for (unsigned k = 0; k < tier; ++k) {
        out.bit(1);
    }
    out.bit(0);
    for (int k = static_cast<int>(code.tier_widths[tier]) - 1; k >= 0; --k) {
        out.bit((code.place[value] >> k) & 1);
    }
}

/// The description of `code` in front of a stream: the number of tiers; with tiers, each
/// one's marker and first entry, the page where table-coded runs stop, the number of entries
/// and the entries.
void write_table_description(stream_writer& out, const literal_code& code, unsigned until_page) {
    out.byte(static_cast<std::uint8_t>(code.tier_widths.size()));
    if (code.tier_widths.empty()) {
        return;
    }
    std::size_t first = 0;
    for (unsigned width : code.tier_widths) {
        out.byte(crunch_format::tier_marker(width));
        out.byte(static_cast<std::uint8_t>(first));
        first += std::size_t{1} << width;
    }
    out.byte(static_cast<std::uint8_t>(until_page));
    out.byte(static_cast<std::uint8_t>(code.entries.size()));
    for (std::uint8_t entry : code.entries) {
        out.byte(entry);
    }
}

/// Writes the steps of `path` over `data`; literal runs shorter than 256 bytes that start
/// before `table_end` go through `table` (when there is one).
priced_stream write_stream(std::span<const std::uint8_t> data, const std::vector<arrival>& path,
                           stream_writer out, const literal_code* table, std::size_t table_end) {
    priced_stream priced;
    priced.literal.assign(data.size(), false);
    std::size_t position = 0;
    bool after_literals = false;
    for (std::size_t s = 0; s < path.size();) {
        const arrival& step = path[s];
        if (step.kind == step_kind::literal) {
            // A literal run (chosen by a 0 after a match; the stream starts with one): its
            // length, then its bytes.
            std::size_t end = s;
            while (end < path.size() && path[end].kind == step_kind::literal) {
                ++end;
            }
            std::uint32_t run = static_cast<std::uint32_t>(end - s);
            if (position > 0) {
                write_choice(out, 0b0, crunch_format::literals_after_match_bits);
            }
            out.gamma(run);
            const bool through_table =
                table != nullptr && position < table_end && run < crunch_format::table_run_limit;
            for (std::uint32_t k = 0; k < run; ++k) {
                if (through_table) {
                    write_table_literal(out, *table, data[position + k]);
                } else {
                    out.byte(data[position + k]);
                }
                priced.literal[position + k] = true;
            }
            ++priced.literal_runs;
            position += run;
            s = end;
            after_literals = true;
            continue;
        }
        if (step.kind == step_kind::recent) {
            write_recent_choice(out, step.which, after_literals);
            out.gamma(step.length);
        } else {
            std::uint32_t less_one = step.offset - 1;
            write_new_choice(out, after_literals);
            out.gamma((less_one >> offset_low_bits) + 1);
            for (int k = offset_low_bits - 1; k >= 0; --k) {
                out.bit((less_one >> k) & 1);
            }
            out.gamma(step.length - 1);
        }
        position += step.length;
        after_literals = false;
        ++priced.matches;
        ++s;
    }
    write_new_choice(out, after_literals);
    out.gamma(end_of_segment);
    priced.bytes = std::move(out).bytes();
    return priced;
}

void check_segment_size(std::span<const std::uint8_t> data) {
    check(!data.empty() && data.size() <= largest_code,
          "crunch: a segment of " + std::to_string(data.size()) + " bytes");
}

/// Estimated decrunch cycles, never below those of the 6502 code: of a literal byte in a
/// plain run or a byte of a match, of each bit of the codes (a flag byte's load spread over
/// its bits), of each literal run and match beyond those, and of a table-coded literal of
/// tier k and width w, or of an escaped one with t tiers (its prefix bits included).
constexpr double plain_byte_cycles = 20;
constexpr double code_bit_cycles = 12;
constexpr double step_cycles = 80;
constexpr double table_literal_cycles(unsigned tier, unsigned width) {
    return 78 + 21 * tier + 19 * width;
}
constexpr double escaped_literal_cycles(unsigned tiers) {
    return 52 + 21 * tiers;
}
/// Per segment: its address and table, and the per-segment start of the decruncher.
constexpr double segment_cycles = 800;
constexpr double table_entry_cycles = 40;

/// Cycles of a literal `value` through `code` beyond a plain one.
double table_extra_cycles(const literal_code& code, std::uint8_t value) {
    const std::uint8_t tier = code.tier[value];
    if (tier == literal_code::escaped) {
        return escaped_literal_cycles(static_cast<unsigned>(code.tier_widths.size())) -
               plain_byte_cycles;
    }
    return table_literal_cycles(tier, code.tier_widths[tier]) - plain_byte_cycles;
}

/// The cycles of a stream whose literals are plain bytes.
double plain_cycles(const priced_stream& stream, std::size_t data_size) {
    double literals =
        static_cast<double>(std::count(stream.literal.begin(), stream.literal.end(), true));
    double code_bits = 8.0 * static_cast<double>(stream.bytes.size()) - 8 * literals;
    return segment_cycles + plain_byte_cycles * static_cast<double>(data_size) +
           code_bit_cycles * code_bits +
           step_cycles * static_cast<double>(stream.literal_runs + stream.matches);
}

/// Calls `each_run(start, length)` for every literal run of `parsed`.
template <typename Each>
void for_each_literal_run(const priced_stream& parsed, Each&& each_run) {
    for (std::size_t i = 0; i < parsed.literal.size();) {
        if (!parsed.literal[i]) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < parsed.literal.size() && parsed.literal[end]) {
            ++end;
        }
        each_run(i, end - i);
        i = end;
    }
}

/// The cycles that the literal runs of `parsed` that go through `code` (those shorter than
/// 256 bytes that start before `table_end`) take beyond plain bytes.
double table_cycles(std::span<const std::uint8_t> data, const priced_stream& parsed,
                    const literal_code& code, std::size_t table_end) {
    double extra = table_entry_cycles * static_cast<double>(code.entries.size());
    for_each_literal_run(parsed, [&](std::size_t start, std::size_t length) {
        if (start < table_end && length < crunch_format::table_run_limit) {
            for (std::size_t k = start; k < start + length; ++k) {
                extra += table_extra_cycles(code, data[k]);
            }
        }
    });
    return extra;
}

/// The page where the table's runs stop (the decruncher compares the high byte of its output
/// address with it): the first whose runs the cycles `spare` would not pay for. Runs in page
/// $FF stay plain, as the page after it does not fit a byte.
unsigned table_until_page(std::span<const std::uint8_t> data, int address,
                          const priced_stream& parsed, const literal_code& code, double spare) {
    double spent = table_entry_cycles * static_cast<double>(code.entries.size());
    unsigned until = std::min(
        static_cast<unsigned>((address + static_cast<int>(data.size()) - 1) >> 8) + 1, 0xffu);
    bool out_of_cycles = false;
    for_each_literal_run(parsed, [&](std::size_t start, std::size_t length) {
        if (out_of_cycles || length >= crunch_format::table_run_limit) {
            return;
        }
        for (std::size_t k = start; k < start + length; ++k) {
            spent += table_extra_cycles(code, data[k]);
        }
        if (spent > spare) {
            out_of_cycles = true;
            until =
                std::min(until, static_cast<unsigned>((address + static_cast<int>(start)) >> 8));
        }
    });
    return until;
}

/// A segment's stream and its estimated decrunch cycles.
struct segment_stream {
    std::vector<std::uint8_t> bytes;
    double cycles = 0;
};

/// The stream of one segment at `address`: parsed with plain literals, then, with a code
/// chosen from that parse's literals, parsed again at the code's prices; the smaller of the
/// two. The segment may take `allowed` cycles.
segment_stream crunch_one(std::span<const std::uint8_t> data, int address,
                          const std::vector<arrival>& plain_path, const priced_stream& plain,
                          double allowed) {
    stream_writer plain_out;
    write_table_description(plain_out, literal_code{}, 0);
    segment_stream best{write_stream(data, plain_path, plain_out, nullptr, 0).bytes,
                        plain_cycles(plain, data.size())};
    literal_counts counts{};
    for (std::size_t i = 0; i < data.size(); ++i) {
        counts[data[i]] += plain.literal[i] ? 1 : 0;
    }
    literal_code code = choose_literal_code(counts, crunch_format::most_table_entries);
    if (code.tier_widths.empty()) {
        return best;
    }
    unsigned until = table_until_page(data, address, plain, code, allowed - best.cycles);
    auto table_end = [&](unsigned page) {
        long end = static_cast<long>(page) * 256 - address;
        return static_cast<std::size_t>(std::clamp<long>(end, 0, static_cast<long>(data.size())));
    };
    // Cheaper literals take the place of matches, which changes the cycles: where the table's
    // end has to move back for it, the literals past it are written plain on the same path
    // (parsing again at those prices would gain a few bits for another parse's time).
    std::vector<std::uint8_t> prices(data.size(), plain_literal_bits);
    for (std::size_t i = 0; i < table_end(until); ++i) {
        prices[i] = code.bits[data[i]];
    }
    std::vector<arrival> path = cheapest_path(data, prices);
    priced_stream parsed = write_stream(data, path, stream_writer{}, nullptr, 0);
    until = std::min(until, table_until_page(data, address, parsed, code,
                                             allowed - plain_cycles(parsed, data.size())));
    if (table_end(until) == 0) {
        return best;
    }
    double cycles =
        plain_cycles(parsed, data.size()) + table_cycles(data, parsed, code, table_end(until));
    if (cycles > allowed) {
        return best;
    }
    stream_writer out;
    write_table_description(out, code, until);
    std::vector<std::uint8_t> coded = write_stream(data, path, out, &code, table_end(until)).bytes;
    if (coded.size() >= best.bytes.size()) {
        return best;
    }
    return {std::move(coded), cycles};
}

}  // namespace

std::vector<std::uint8_t> crunch_stream(std::span<const std::uint8_t> data) {
    check_segment_size(data);
    std::vector<std::uint8_t> plain_prices(data.size(), plain_literal_bits);
    std::vector<arrival> path = cheapest_path(data, plain_prices);
    priced_stream plain = write_stream(data, path, stream_writer{}, nullptr, 0);
    return crunch_one(data, 0, path, plain, std::numeric_limits<double>::infinity()).bytes;
}

priced_stream crunch_stream_priced(std::span<const std::uint8_t> data,
                                   std::span<const std::uint8_t> literal_bits) {
    check_segment_size(data);
    check(literal_bits.size() == data.size(), "crunch: a literal price for every byte");
    return write_stream(data, cheapest_path(data, literal_bits), stream_writer{}, nullptr, 0);
}

crunched_segments crunch_segments_estimated(const std::vector<memory_segment>& segments,
                                            double cycle_limit) {
    int previous_end = 0x100;
    for (const memory_segment& segment : segments) {
        check(segment.address >= previous_end &&
                  segment.address + static_cast<long>(segment.bytes.size()) <= 0x10000,
              "crunch: segments out of order or outside memory");
        check_segment_size(segment.bytes);
        previous_end = segment.address + static_cast<int>(segment.bytes.size());
    }
    // Every segment parsed with plain literals first: what is left of the limit goes to the
    // table-coded literals, segment by segment in order. The parses of different segments
    // are independent, so they run side by side; with a limit, each segment's table depends
    // on what the ones before it spent.
    const std::size_t count = segments.size();
    std::vector<std::vector<arrival>> paths(count);
    std::vector<priced_stream> plain(count);
    std::vector<double> plain_estimates(count);
    run_tasks(static_cast<int>(count), [&](int k) {
        const std::vector<std::uint8_t>& bytes = segments[k].bytes;
        paths[k] = cheapest_path(bytes, std::vector<std::uint8_t>(bytes.size(), plain_literal_bits));
        plain[k] = write_stream(bytes, paths[k], stream_writer{}, nullptr, 0);
        plain_estimates[k] = plain_cycles(plain[k], bytes.size());
    });
    double crunched_size = 0;
    for (const priced_stream& stream : plain) {
        crunched_size += static_cast<double>(stream.bytes.size());
    }
    // The plain streams are the longest the start-up may move.
    crunched_segments crunched;
    crunched.estimated_cycles = start_up_cycles + moved_byte_cycles * crunched_size;
    for (double estimate : plain_estimates) {
        crunched.estimated_cycles += estimate;
    }
    std::vector<segment_stream> streams(count);
    if (std::isinf(cycle_limit)) {
        run_tasks(static_cast<int>(count), [&](int k) {
            streams[k] = crunch_one(segments[k].bytes, segments[k].address, paths[k], plain[k],
                                    cycle_limit);
        });
        for (std::size_t k = 0; k < count; ++k) {
            crunched.estimated_cycles += streams[k].cycles - plain_estimates[k];
        }
    } else {
        for (std::size_t k = 0; k < count; ++k) {
            double others = crunched.estimated_cycles - plain_estimates[k];
            streams[k] = crunch_one(segments[k].bytes, segments[k].address, paths[k], plain[k],
                                    cycle_limit - others);
            crunched.estimated_cycles = others + streams[k].cycles;
        }
    }
    for (std::size_t k = 0; k < count; ++k) {
        crunched.data.push_back(static_cast<std::uint8_t>(segments[k].address >> 8));
        crunched.data.push_back(static_cast<std::uint8_t>(segments[k].address & 0xff));
        crunched.data.insert(crunched.data.end(), streams[k].bytes.begin(), streams[k].bytes.end());
    }
    crunched.data.push_back(0);
    return crunched;
}

std::vector<std::uint8_t> crunch_segments(const std::vector<memory_segment>& segments,
                                          double cycle_limit) {
    return crunch_segments_estimated(segments, cycle_limit).data;
}

}  // namespace zarnit
