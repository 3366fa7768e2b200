// The choice of a code for a stream's literal bytes.

#include "crunch/literal_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace zarnit {
namespace {

std::uint64_t total(const literal_counts& counts) {
    std::uint64_t sum = 0;
    for (std::uint64_t count : counts) {
        sum += count;
    }
    return sum;
}

TEST(ChooseLiteralCode, KeepsPlainBytesWhenNoByteIsMoreFrequent) {
    literal_counts counts;
    counts.fill(40);
    literal_code code = choose_literal_code(counts, 256);
    EXPECT_TRUE(code.tier_widths.empty());
    EXPECT_TRUE(code.entries.empty());
    EXPECT_EQ(coded_literal_bits(code, counts), 8 * total(counts));
}

TEST(ChooseLiteralCode, GivesFewFrequentBytesTheirShortestCodes) {
    // Four values alone: tiers of two, one and one entries, coded 0x, 10 and 110 (the escape
    // 111 is never used): 2, 2, 2 and 3 bits, fewer than one tier of four (a zero and two
    // bits each).
    literal_counts four{};
    for (std::uint8_t value : {3, 90, 91, 200}) {
        four[value] = 100;
    }
    literal_code code = choose_literal_code(four, 256);
    EXPECT_EQ(code.tier_widths, (std::vector<unsigned>{1, 0, 0}));
    EXPECT_EQ(coded_literal_bits(code, four), 100u * (2 + 2 + 2 + 3));
    EXPECT_EQ(code.description_bits(), 8u * (1 + 2 * 3 + 2 + 4));

    // One value above all others: a tier of one entry, coded in one bit.
    literal_counts skewed;
    skewed.fill(2);
    skewed[7] = 5000;
    code = choose_literal_code(skewed, 256);
    ASSERT_FALSE(code.entries.empty());
    EXPECT_EQ(code.entries[0], 7);
    EXPECT_EQ(code.bits[7], 1);
    EXPECT_LT(coded_literal_bits(code, skewed) + code.description_bits(), 8 * total(skewed));
}

// Whatever the counts, the code is one a decoder can read: distinct entries in tiers of 2^w,
// each entry coded by its tier's prefix and width, the rest by the escape and a plain byte,
// within the table's limit; and never dearer than plain bytes.
TEST(ChooseLiteralCode, MakesReadableCodesWithinTheLimit) {
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        literal_counts counts{};
        const int values = 1 + round * 6;
        std::geometric_distribution<int> skew(0.02 + 0.01 * (round % 9));
        for (int k = 0; k < 4000; ++k) {
            counts[(skew(random) * 37 + round) % values]++;
        }
        const std::size_t limit = round % 2 ? 128 : 16;
        literal_code code = choose_literal_code(counts, limit);
        const unsigned tiers = static_cast<unsigned>(code.tier_widths.size());
        ASSERT_LE(tiers, most_literal_tiers);
        ASSERT_LE(code.entries.size(), limit);
        EXPECT_EQ(std::set<std::uint8_t>(code.entries.begin(), code.entries.end()).size(),
                  code.entries.size());
        std::size_t next = 0;
        for (unsigned tier = 0; tier < tiers; ++tier) {
            ASSERT_LE(code.tier_widths[tier], widest_literal_tier);
            for (std::size_t k = 0; k < (std::size_t{1} << code.tier_widths[tier]); ++k) {
                ASSERT_LT(next, code.entries.size());
                EXPECT_EQ(code.bits[code.entries[next++]], tier + 1 + code.tier_widths[tier]);
            }
        }
        EXPECT_EQ(next, code.entries.size());
        for (int value = 0; value < 256; ++value) {
            if (std::find(code.entries.begin(), code.entries.end(), value) == code.entries.end()) {
                EXPECT_EQ(code.bits[value], tiers + 8);
            }
        }
        EXPECT_LE(coded_literal_bits(code, counts) + code.description_bits(),
                  8 * total(counts) + 8);
    }
}

}  // namespace
}  // namespace zarnit
