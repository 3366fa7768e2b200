/*
 * Checks how cells are ordered, stripped of duplicates and mapped to positions in the stripped
 * list. Cells compare pixel by pixel and the stripped list runs from greatest to smallest, so the
 * numbers in a map depend on both rules. find_unique_cells is held against strip_duplicate_chars
 * followed by calc_charmap, which serve as its reference.
 */
#include "cells/unique_chars.h"

#include <gtest/gtest.h>

#include <random>

#include "common/c64.h"

namespace zarnit {
namespace {

TEST(C64charcompare, FirstDifferenceDecides) {
    EXPECT_LT(c64charcompare({1, 9, 9}, {2, 0, 0}), 0);
    EXPECT_GT(c64charcompare({3, 3, 5}, {3, 3, 4}), 0);
    EXPECT_EQ(c64charcompare({3, 3, 4}, {3, 3, 4}), 0);
    // no_color has to rank above the highest colour index, 15.
    EXPECT_GT(c64charcompare({no_color, 0}, {15, 0}), 0);
}

TEST(StripDuplicateChars, KeepsOneOfEachGreatestFirst) {
    charlist cells = {{1, 0}, {2, 0}, {1, 0}, {1, 1}, {2, 0}};
    charlist expected = {{2, 0}, {1, 1}, {1, 0}};
    EXPECT_EQ(strip_duplicate_chars(cells), expected);
}

TEST(StripDuplicateChars, CoveredPixelsSortAfterColors) {
    charlist cells = {{3, 4}, {3, no_color}};
    charlist expected = {{3, no_color}, {3, 4}};
    EXPECT_EQ(strip_duplicate_chars(cells), expected);
}

TEST(StripDuplicateChars, IdenticalCellsGiveOne) {
    charlist cells(5, c64char{7, 7, 7});
    EXPECT_EQ(strip_duplicate_chars(cells).size(), 1u);
}

TEST(FindCharInArray, LastEqualPositionOrZero) {
    // Cell {1} stands at 0 and 2, and the later position counts. The 0 for the absent {3} looks
    // the same as a match at position 0, so the result does not tell whether a cell is present.
    charlist array = {{1}, {2}, {1}};
    EXPECT_EQ(find_char_in_array({1}, array), 2);
    EXPECT_EQ(find_char_in_array({2}, array), 1);
    EXPECT_EQ(find_char_in_array({3}, array), 0);
}

TEST(CalcCharmap, PositionOfEveryCellInProductionOrder) {
    charlist cells = {{1, 0}, {2, 0}, {1, 0}, {1, 1}};
    // unique is {2, 0}, {1, 1}, {1, 0}, so the first cell {1, 0} maps to 2.
    charlist unique = strip_duplicate_chars(cells);
    EXPECT_EQ(calc_charmap(cells, unique), (std::vector<int>{2, 0, 2, 1}));
}

TEST(FindUniqueCells, GivesTheListAndTheMapOfTheTwoSteps) {
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round) {
        charlist cells;
        for (int i = 0; i < 200; ++i) {
            // Few values, so that many cells repeat; covered pixels (no_color) among them.
            c64char cell(4);
            for (std::uint8_t& pixel : cell) {
                int value = static_cast<int>(random() % 4);
                pixel = static_cast<std::uint8_t>(value == 3 ? no_color : value);
            }
            cells.push_back(cell);
        }
        charlist expected = strip_duplicate_chars(cells);
        std::vector<int> expected_map = calc_charmap(cells, expected);
        // Four pixels of four values allow at most 256 distinct cells, so this limit cannot be
        // exceeded.
        unique_cells unique = find_unique_cells(cells, 256);
        ASSERT_FALSE(unique.too_many);
        ASSERT_EQ(unique.cells, expected);
        ASSERT_EQ(std::vector<int>(unique.map.begin(), unique.map.end()), expected_map);
    }
}

TEST(FindUniqueCells, StopsBeyondTheLimit) {
    // Three distinct cells: a limit of 3 still passes, while 2 must leave both the list and the
    // map empty.
    charlist cells = {{1}, {2}, {3}, {2}};
    EXPECT_FALSE(find_unique_cells(cells, 3).too_many);
    unique_cells refused = find_unique_cells(cells, 2);
    EXPECT_TRUE(refused.too_many);
    EXPECT_TRUE(refused.cells.empty());
    EXPECT_TRUE(refused.map.empty());
}

}  // namespace
}  // namespace zarnit
