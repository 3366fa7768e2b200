/*
 * Checks how a picture is cut into cells: from left to right and top to bottom, with the pixels of
 * each cell stored row by row. Most tests compare whole cells with the source picture through one
 * helper, at character size, sprite size and a custom height. The rest cover covered pixels, an
 * empty picture, and sizes that must be refused with an exact message.
 */
#include "cells/cell_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/c64.h"
#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// Every pixel a value that tells its position apart within a cell.
indexed_image numbered_image(int width, int height) {
    indexed_image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The value depends on both coordinates and stays within 0 to 250: the cell at (8, 0)
            // starts with 8, the one at (0, 8) with 56.
            image.set(x, y, (x + 7 * y) % 251);
        }
    }
    return image;
}

void expect_cell_covers(const charlist& cells, std::size_t index, const indexed_image& image,
                        int x0, int y0, int cell_width, int cell_height) {
    SCOPED_TRACE("cell " + std::to_string(index));
    // The size is asserted first, so the unchecked index in the loop stays inside the cell. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(cells.at(index).size(), static_cast<std::size_t>(cell_width * cell_height));
    for (int k = 0; k < cell_width * cell_height; ++k) {
        // Pixel k lies in column k % cell_width and row k / cell_width: at width 24, k = 25 is one
        // right and one down from the corner.
        ASSERT_EQ(cells[index][k], image.at(x0 + k % cell_width, y0 + k / cell_width)) << k;
    }
}

TEST(GetCharlist, FullScreenGivesCellsRowByRow) {
    indexed_image image = numbered_image(320, 200);
    charlist cells = get_charlist(image, 8, 8);
    // 320 / 8 = 40 columns times 200 / 8 = 25 rows. Cell 40 therefore starts the second row, and
    // cell 999 is column 39 of row 24, at (312, 192).
    ASSERT_EQ(cells.size(), 1000u);
    expect_cell_covers(cells, 0, image, 0, 0, 8, 8);
    expect_cell_covers(cells, 1, image, 8, 0, 8, 8);
    expect_cell_covers(cells, 40, image, 0, 8, 8, 8);
    expect_cell_covers(cells, 999, image, 312, 192, 8, 8);
}

TEST(GetCharlist, CellHoldsItsRowsOneAfterTheOther) {
    indexed_image image = testing_support::image_from_rows({
        "0123456789abcdef",
        "f000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
    });
    charlist cells = get_charlist(image, 8, 8);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0][7], 7);
    // Index 8 has to be the "f" that starts the second row, not the "8" to the right in the first
    // row, which belongs to the next cell.
    EXPECT_EQ(cells[0][8], 15);
    EXPECT_EQ(cells[1][0], 8);
}

TEST(GetCharlist, SpriteBlocksInReadingOrder) {
    indexed_image image = numbered_image(48, 42);
    charlist cells = get_charlist(image, 24, 21);
    ASSERT_EQ(cells.size(), 4u);
    expect_cell_covers(cells, 0, image, 0, 0, 24, 21);
    expect_cell_covers(cells, 1, image, 24, 0, 24, 21);
    expect_cell_covers(cells, 2, image, 0, 21, 24, 21);
    expect_cell_covers(cells, 3, image, 24, 21, 24, 21);
}

TEST(GetCharlist, CustomHeightCells) {
    indexed_image image = numbered_image(16, 32);
    charlist cells = get_charlist(image, 8, 16);
    ASSERT_EQ(cells.size(), 4u);
    expect_cell_covers(cells, 3, image, 8, 16, 8, 16);
}

TEST(GetCharlist, CoveredPixelsAreCopied) {
    indexed_image image(8, 8, 3);
    image.set(5, 2, no_color);
    charlist cells = get_charlist(image, 8, 8);
    // Row 2, column 5 of an 8 pixel wide cell is index 21.
    EXPECT_EQ(cells[0][2 * 8 + 5], no_color);
}

TEST(GetCharlist, EmptyPictureGivesNoCells) {
    // Height 0 counts as a multiple of 8, so the result is an empty list and no error.
    EXPECT_TRUE(get_charlist(indexed_image(8, 0), 8, 8).empty());
}

struct size_case {
    const char* name;
    int width;
    int height;
    int cell_width;
    int cell_height;
    const char* message;
};

void PrintTo(const size_case& c, std::ostream* os) {
    *os << c.name;
}

class GetCharlistRefuses : public testing::TestWithParam<size_case> {};

TEST_P(GetCharlistRefuses, SizesThatAreNoWholeMultiple) {
    const size_case& c = GetParam();
    indexed_image image(c.width, c.height);
    EXPECT_THAT([&] { get_charlist(image, c.cell_width, c.cell_height); },
                ThrowsMessage<error>(StrEq(c.message)));
}

// HeightIsTestedFirst breaks both rules, which fixes the order of the checks. In SpriteWidth the
// height 42 is two blocks of 21, but 320 leaves 8 after thirteen blocks of 24. NegativeHeight
// needs a check of its own, because 16 % -8 is 0 and would pass as a multiple.
INSTANTIATE_TEST_SUITE_P(
    CellGrid, GetCharlistRefuses,
    testing::Values(
        size_case{"HeightOneShort", 320, 199, 8, 8, "Height is not a multiple of 8"},
        size_case{"HeightIsTestedFirst", 321, 199, 8, 8, "Height is not a multiple of 8"},
        size_case{"Width", 324, 200, 8, 8, "Width is not a multiple of 8"},
        size_case{"CustomHeight", 16, 16, 8, 10, "Height is not a multiple of 10"},
        size_case{"SpriteWidth", 320, 42, 24, 21, "Width is not a multiple of 24"},
        size_case{"NegativeHeight", 16, 16, 8, -8, "Cell height must be positive, not -8"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
