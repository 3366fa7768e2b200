/*
 * Finds the cheapest literal code by trying every combination of tier widths against the byte
 * values sorted by falling count. Prefix sums price a combination without building it; a full code
 * is built just for the start without tiers and for each new best. The prices in the search must
 * agree with those that the built code and its description report, or the choice is no longer the
 * cheapest.
 */
#include "crunch/literal_table.h"

#include <algorithm>
#include <numeric>

namespace zarnit {
namespace {

constexpr unsigned plain_byte_bits = 8;

/// The widths of a code with `tiers` tiers, one after another: each at most the widest.
bool next_widths(std::vector<unsigned>& widths) {
    // Counts like an odometer with the first tier fastest: {7, 0} becomes {0, 1}. After the last
    // combination all widths are back at 0 and the result is false.
    for (unsigned& width : widths) {
        if (width < widest_literal_tier) {
            ++width;
            return true;
        }
        width = 0;
    }
    return false;
}

/// The code of `widths` over the byte values in `order` (most frequent first).
literal_code code_of(const std::vector<unsigned>& widths,
                     const std::array<std::uint8_t, 256>& order) {
    literal_code code;
    code.tier_widths = widths;
    const unsigned tiers = static_cast<unsigned>(widths.size());
    // Every value starts as an escape, `tiers` ones and a plain byte; without tiers that is 8
    // bits.
    code.bits.fill(static_cast<std::uint8_t>(tiers + plain_byte_bits));
    code.tier.fill(literal_code::escaped);
    std::size_t next = 0;
    for (unsigned tier = 0; tier < tiers; ++tier) {
        // The tier sizes must sum to at most 256, or `next` runs past `order`.
        for (std::size_t k = 0; k < (std::size_t{1} << widths[tier]); ++k, ++next) {
            const std::uint8_t value = order[next];
            code.entries.push_back(value);
            code.bits[value] = static_cast<std::uint8_t>(tier + 1 + widths[tier]);
            code.tier[value] = static_cast<std::uint8_t>(tier);
            code.place[value] = static_cast<std::uint8_t>(k);
        }
    }
    return code;
}

}  // namespace

std::uint64_t literal_code::description_bits() const {
    if (tier_widths.empty()) {
        return plain_byte_bits;
    }
    // The number of tiers, each one's marker and first place, the page, the number of
    // entries and the entries.
    return plain_byte_bits * (1 + 2 * tier_widths.size() + 2 + entries.size());
}

std::uint64_t coded_literal_bits(const literal_code& code, const literal_counts& counts) {
    std::uint64_t bits = 0;
    for (std::size_t value = 0; value < counts.size(); ++value) {
        bits += counts[value] * code.bits[value];
    }
    return bits;
}

literal_code choose_literal_code(const literal_counts& counts, std::size_t most_entries) {
    std::array<std::uint8_t, 256> order;
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal counts stay in byte order and the table is the same on every run.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint8_t a, std::uint8_t b) { return counts[a] > counts[b]; });
    // Counts of the byte values in order, summed: a tier's literals in one subtraction.
    std::array<std::uint64_t, 257> before{};
    for (std::size_t k = 0; k < order.size(); ++k) {
        before[k + 1] = before[k] + counts[order[k]];
    }
    literal_code best = code_of({}, order);
    std::uint64_t best_bits = before[256] * plain_byte_bits + best.description_bits();
    for (std::size_t tiers = 1; tiers <= most_literal_tiers; ++tiers) {
        std::vector<unsigned> widths(tiers, 0);
        do {
            std::size_t entries = 0;
            std::uint64_t bits = plain_byte_bits * (3 + 2 * tiers);
            for (unsigned tier = 0; tier < tiers && entries <= most_entries; ++tier) {
                std::size_t size = std::size_t{1} << widths[tier];
                // Clamped because the last tier may overshoot the 256 values before the check
                // below rejects it.
                std::size_t end = std::min<std::size_t>(entries + size, 256);
                bits += (before[end] - before[entries]) * (tier + 1 + widths[tier]) +
                        plain_byte_bits * size;
                entries += size;
            }
            if (entries > most_entries || entries > 256) {
                // Jumps to the loop's condition, so the widths still advance.
                continue;
            }
            bits += (before[256] - before[entries]) * (tiers + plain_byte_bits);
            // A tie keeps the earlier code, with no more tiers. One value occurring 100 times
            // costs 808 bits plain, but 40 + 8 + 100 = 148 with a single tier of width 0.
            if (bits < best_bits) {
                best_bits = bits;
                best = code_of(widths, order);
            }
        } while (next_widths(widths));
    }
    return best;
}

}  // namespace zarnit
