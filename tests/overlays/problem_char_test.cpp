/*
 * Checks how cells with more than two colours are found in a picture and listed, and how a single
 * cell is searched, recoloured, copied and counted. Pictures are written as rows of digits, one
 * per pixel. Coordinates given to get and set are relative to the cell, those given to
 * replace_color are picture positions.
 */
#include "overlays/problem_char.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zarnit::Spriteoverlays {
namespace {

using testing_support::image_from_rows;

// An 8 x 8 cell at (x, y); missing rows are 0.
problem_char cell_from_rows(std::vector<std::string> rows, int x = 0, int y = 0) {
    // The 8 x 8 image is read with the cell at (0, 0) and the position is set afterwards, so x and
    // y may lie beyond the image.
    rows.resize(8, "00000000");
    indexed_image image = image_from_rows(rows);
    problem_char cell(0, 0, 8, 8);
    cell.init_from(image);
    cell.xpos = x;
    cell.ypos = y;
    return cell;
}

TEST(IsProblemChar, NeedsMoreThanTwoValuesAndCountsNoColor) {
    indexed_image image = image_from_rows({"01000000", "00000000"});
    EXPECT_FALSE(is_problem_char(image, 0, 0, 8, 2));
    image.set(7, 1, 2);
    EXPECT_TRUE(is_problem_char(image, 0, 0, 8, 2));
    image.set(7, 1, no_color);
    EXPECT_TRUE(is_problem_char(image, 0, 0, 8, 2));
    // Columns 2 to 7 miss the 1 at column 1, leaving only 0 and no_color: two values.
    EXPECT_FALSE(is_problem_char(image, 2, 0, 6, 2));
}

TEST(FindInitialProblemChars, ListsCellsInReverseScanningOrderAndSkipsPartialCells) {
    // 20 pixels are two whole cells and 4 over, so rows and columns 16 to 19 belong to cells that
    // don't fit.
    std::vector<std::string> rows(20, std::string(20, '0'));
    rows[0][1] = '1';  // cell (0, 0)
    rows[0][2] = '2';
    rows[9][12] = '3';  // cell (8, 8)
    rows[9][13] = '4';
    rows[10][1] = '5';  // cell (0, 8)
    rows[11][2] = '6';
    rows[17][1] = '5';  // partial bottom cell row
    rows[17][2] = '6';
    rows[1][17] = '7';  // partial right cell column
    rows[1][18] = '8';
    problem_list cells = find_initial_problem_chars(image_from_rows(rows), 8, 8);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].x(), 8);
    EXPECT_EQ(cells[0].y(), 8);
    EXPECT_EQ(cells[1].x(), 0);
    EXPECT_EQ(cells[1].y(), 8);
    EXPECT_EQ(cells[2].x(), 0);
    EXPECT_EQ(cells[2].y(), 0);
    EXPECT_EQ(cells[0].get(4, 1), 3);
    EXPECT_EQ(cells[0].get(5, 1), 4);
    EXPECT_EQ(cells[0].width, 8);
    EXPECT_EQ(cells[0].height, 8);

    EXPECT_TRUE(find_initial_problem_chars(image_from_rows({"01010101"}), 8, 1).empty());
}

TEST(ProblemChar, FindColorThatIsNotReturnsLastPixelInColumnOrder) {
    // Columns are scanned left to right, each top to bottom: the last pixel that is not 0
    // is the 5 at column 7, row 0, although the 2 at column 6, row 7 comes later in row
    // order.
    problem_char cell = cell_from_rows({"30000005", "00000000", "00000000", "00000000", "00000000",
                                        "00000000", "00000000", "00000020"});
    EXPECT_EQ(cell.find_color_that_is_not(0), 5);
    // The last pixel scanned, column 7, row 7, is a 0 and so already differs from 5.
    EXPECT_EQ(cell.find_color_that_is_not(5), 0);
}

TEST(ProblemChar, ReplaceColorChangesOnlyTheOverlap) {
    std::vector<std::string> rows(8, "11111111");
    struct replace_case {
        const char* name;
        int sx, sy;
        int changed;  // pixels turned into 2
    };
    // The extents 23 and 20 are inclusive, so the box is 24 x 21: from x = 77 it ends on column
    // 100, the cell's first, and from y = 179 on row 199, one above the cell.
    const replace_case cases[] = {
        {"WholeCell", 100 - 3, 200 - 2, 64},
        {"BottomRightCorner", 100 + 6, 200 + 5, 2 * 3},
        {"TopLeftCornerOnly", 100 - 23, 200 - 20, 1},
        {"MissesToTheRight", 100 + 8, 200, 0},
        {"MissesAbove", 100, 200 - 21, 0},
        {"MissesLeft", 100 - 24, 200, 0},
    };
    for (const replace_case& c : cases) {
        SCOPED_TRACE(c.name);
        problem_char cell = cell_from_rows(rows, 100, 200);
        cell.replace_color(c.sx, c.sy, 23, 20, 1, 2);
        int changed = 0;
        for (int j = 0; j < 8; ++j) {
            for (int i = 0; i < 8; ++i) {
                changed += cell.get(i, j) == 2 ? 1 : 0;
            }
        }
        EXPECT_EQ(changed, c.changed);
    }
    problem_char cell = cell_from_rows(rows, 100, 200);
    // The counts above don't show which pixels changed, so this looks at the box's corner and its
    // neighbours just outside.
    cell.replace_color(106, 205, 23, 20, 1, 2);
    EXPECT_EQ(cell.get(6, 5), 2);
    EXPECT_EQ(cell.get(5, 5), 1);
    EXPECT_EQ(cell.get(6, 4), 1);
}

TEST(ProblemChar, CloneIsIndependentAndColorCountIgnoresPosition) {
    problem_char cell = cell_from_rows({"01200000"}, 16, 24);
    problem_char copy = cell.clone();
    EXPECT_EQ(copy.x(), 16);
    EXPECT_EQ(copy.y(), 24);
    EXPECT_EQ(copy.colors, cell.colors);
    // The copy loses its only 2 while the original keeps it, so the counts below differ, 2 against
    // 3.
    copy.set(2, 0, 0);
    EXPECT_EQ(cell.get(2, 0), 2);
    EXPECT_EQ(cell.color_count(), 3);
    EXPECT_EQ(copy.color_count(), 2);
    EXPECT_EQ(cell.color_set().listing(), (std::vector<int>{2, 1, 0}));
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
