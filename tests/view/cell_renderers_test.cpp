/*
 * Checks the renderers that turn bitmap, screen and colour data into pictures of colour indices.
 * Most cases build a small layout and a few bytes by hand, render them, and compare the pixel rows
 * as strings with one hex digit per pixel. The FLI cases also render the same bytes in two ways,
 * as the machine displays them and as the data alone would have it, and pin down where the two
 * differ. The helpers for colour pairs and screen offsets are checked directly with numbers.
 */
#include <gtest/gtest.h>

#include "support/test_support.h"
#include "view/escos_renderer.h"
#include "view/fli_renderer.h"
#include "view/hires_renderer.h"
#include "view/multicolor_renderer.h"
#include "view/picture_rows.h"

namespace zarnit {
namespace {

using testing_support::rows_of;
using testing_support::simple_layout;

TEST(RenderHires, OneBitsTakeTheHighNibbleZeroBitsTheLow) {
    // clang-format off
    std::vector<std::uint8_t> bitmap = {
        0x33, 0x80, 0x01, 0xff, 0x00, 0x0f, 0xf0, 0xaa,  // cell 0: colours 2 (1) and 7 (0)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff,  // cell 1: colour 5 alone
    };
    // clang-format on
    indexed_image picture = render_hires(simple_layout(8, 8, 2, 1), bitmap, {0x27, 0x05});
    // Each row joins both cells. 0x33 is %00110011, which gives 77227722 in cell 0. The last row
    // of cell 1 is 0xff, so it shows the high nibble of 0x05, colour 0.
    EXPECT_EQ(rows_of(picture), (std::vector<std::string>{
                                    "7722772255555555",
                                    "2777777755555555",
                                    "7777777255555555",
                                    "2222222255555555",
                                    "7777777755555555",
                                    "7777222255555555",
                                    "2222777755555555",
                                    "2727272700000000",
                                }));
}

TEST(RenderHires, UniqueCellsShowTheirEntryWhereverTheMapPutsIt) {
    std::vector<std::uint8_t> bitmap = {0xf0, 0x0f};  // two entries of cell height 1
    // The map {1, 0, 1} picks bitmap and colours together: the first cell shows entry 1, where
    // 0x0f with 0x34 gives 44443333, and the second shows entry 0, where 0xf0 with 0x12 gives
    // 11112222.
    indexed_image picture =
        render_hires(simple_layout(8, 1, 3, 1, {1, 0, 1}), bitmap, {0x12, 0x34});
    EXPECT_EQ(rows_of(picture), (std::vector<std::string>{"444433331111222244443333"}));
}

TEST(RenderMulticolor, BitPairsShowBackgroundNibblesAndColourRamAsDoubledPixels) {
    // Background 0, screen byte 199 = (12, 7), colour RAM 3: row 0, 12, 7, 3 is the byte 27.
    std::vector<std::uint8_t> bitmap = {27, 0xe4, 0, 0, 0, 0, 0, 0xff};
    indexed_image picture = render_multicolor(simple_layout(8, 8, 1, 1), bitmap, {199}, {3}, 0);
    std::vector<std::string> rows = rows_of(picture);
    EXPECT_EQ(rows[0], "00cc7733");
    // 0xe4 is %11100100, the pairs of row 0 in reverse order, so a renderer that reads pairs from
    // the wrong end fails on both rows.
    EXPECT_EQ(rows[1], "3377cc00");
    EXPECT_EQ(rows[2], "00000000");
    EXPECT_EQ(rows[7], "33333333");
}

TEST(RenderMulticolor, ColourRamKeepsOnlyItsLowNibble) {
    // The arguments are the pair, the background, the screen byte and the colour RAM byte. 255 and
    // 0x1a lose their high nibbles and become 15 and 10; pair 0 gives the background whatever the
    // other bytes hold.
    EXPECT_EQ(multicolor_pair_color(3, 0, 0x12, 255), 15);
    EXPECT_EQ(multicolor_pair_color(3, 0, 0x12, 0x1a), 10);
    EXPECT_EQ(multicolor_pair_color(0, 6, 0x12, 4), 6);
}

TEST(FliScreenRam, EightScreensOfAtLeast1024BytesHoldTheRowsByAStrideOfEight) {
    struct screen_case {
        std::size_t row_pairs;
        std::size_t row_pair;
        std::size_t offset;
    };
    // One screen holds an eighth of the rows but takes no less than 1024 bytes: 8000 / 8 = 1000 is
    // raised to 1024, while 9000 / 8 = 1125 stays.
    EXPECT_EQ(fli_screen_ram_size(8000), 8192u);
    EXPECT_EQ(fli_screen_ram_size(9000), 8u * 1125u);
    EXPECT_EQ(fli_screen_ram_size(8), 8192u);
    for (screen_case c : {screen_case{8000, 0, 0}, screen_case{8000, 7, 7 * 1024},
                          screen_case{8000, 8, 1}, screen_case{8000, 7999, 7 * 1024 + 999},
                          screen_case{9000, 9, 1125 + 1}, screen_case{9000, 8999, 7 * 1125 + 1124},
                          screen_case{12, 11, 3 * 1024 + 1}}) {
        SCOPED_TRACE(std::to_string(c.row_pairs) + " rows, row " + std::to_string(c.row_pair));
        // The row modulo 8 picks the screen and the row divided by 8 the byte in it. Row 7999 is
        // byte 999 of screen 7; with 9000 rows the screens lie 1125 bytes apart, so row 9 is at
        // 1125 + 1.
        EXPECT_EQ(fli_screen_offset(c.row_pair, c.row_pairs), c.offset);
    }
}

TEST(RenderFli, EveryPixelRowTakesItsScreenByteFromItsOwnScreen) {
    // Two cells; pixel row r of cell k has the screen byte (r + 1) * 16 + k + 2 in screen r.
    std::vector<std::uint8_t> screens(8192, 0);
    for (int row = 0; row < 8; ++row) {
        for (int cell = 0; cell < 2; ++cell) {
            screens[row * 1024 + cell] = static_cast<std::uint8_t>((row + 1) * 16 + cell + 2);
        }
    }
    std::vector<std::uint8_t> bitmap(16, 0x1b);  // pairs 00, 01, 10, 11
    indexed_image picture =
        render_fli(simple_layout(8, 8, 2, 1), bitmap, screens, {13, 14}, 6, fli_bug_area::data);
    std::vector<std::string> rows = rows_of(picture);
    EXPECT_EQ(rows[0], "661122dd661133ee");
    // Row 7 reads screen 7, where cell 0 holds 8 * 16 + 2 = 0x82 and cell 1 holds 0x83. Colour RAM
    // and background are the same in all eight rows.
    EXPECT_EQ(rows[7], "668822dd668833ee");
}

TEST(RenderFli, TheThreeLeftmostColumnsShowLightGreyAndBlackBelowTheFirstRow) {
    // Five cells in a row; the screen byte 0x12 everywhere, colour RAM 13, background 6.
    std::vector<std::uint8_t> screens(8192, 0);
    for (int row = 0; row < 8; ++row) {
        for (int cell = 0; cell < 5; ++cell) {
            screens[row * 1024 + cell] = 0x12;
        }
    }
    std::vector<std::uint8_t> bitmap(40, 0x1b);  // pairs 00, 01, 10, 11
    std::vector<std::uint8_t> color_ram(5, 13);
    cell_layout layout = simple_layout(8, 8, 5, 1);
    std::vector<std::string> machine =
        rows_of(render_fli(layout, bitmap, screens, color_ram, 6, fli_bug_area::machine));
    std::vector<std::string> data =
        rows_of(render_fli(layout, bitmap, screens, color_ram, 6, fli_bug_area::data));
    const std::string all_data = "661122dd661122dd661122dd661122dd661122dd";
    EXPECT_EQ(machine[0], all_data);  // the first row is fetched in full
    for (int row : {1, 7}) {
        // In the first three cells the pairs %01 and %10 turn to colour 15 and %11 to colour 0,
        // whatever screen and colour RAM hold; %00 keeps the background. From the fourth cell on
        // the data shows.
        EXPECT_EQ(machine[row], "66ffff0066ffff0066ffff00661122dd661122dd");
        EXPECT_EQ(data[row], all_data);
    }
}

TEST(RenderFli, RowsBelow196ShowTheColoursOfRow196) {
    // Four columns of 25 cells; each pixel row's screen byte names its row in the cell
    // (0x10 + y); row 196 of the rightmost column (cell 99, row 4) holds 0x90.
    cell_layout layout = simple_layout(8, 8, 4, 25);
    std::vector<std::uint8_t> screens(8192, 0);
    for (int y = 0; y < 8; ++y) {
        for (int cell = 0; cell < 100; ++cell) {
            screens[y * 1024 + cell] = static_cast<std::uint8_t>(0x10 + y);
        }
    }
    screens[4 * 1024 + 99] = 0x90;
    std::vector<std::uint8_t> bitmap(800, 0x55);  // every pixel %01: the high nibble
    std::vector<std::uint8_t> color_ram(100, 13);
    std::vector<std::string> machine =
        rows_of(render_fli(layout, bitmap, screens, color_ram, 6, fli_bug_area::machine));
    std::vector<std::string> data =
        rows_of(render_fli(layout, bitmap, screens, color_ram, 6, fli_bug_area::data));
    // Column 24 starts the fourth cell, the first one right of the three columns the machine
    // disturbs. Picture row 195 is row 3 of its cell and still shows the high nibble of 0x13.
    EXPECT_EQ(machine[195].substr(24), "11111111");
    for (int row : {196, 197, 199}) {
        EXPECT_EQ(machine[row].substr(24), "99999999");
    }
    // Row 197 has its own byte 0x15, so the data view shows 1 where the machine view repeats the 9
    // of row 196.
    EXPECT_EQ(data[197].substr(24), "11111111");
}

TEST(RenderEscos, HiresBlocksShowTheirColourOverTheBackground) {
    // A block is 24 pixels wide, three bytes a row, so byte 5 is the right end of row 1. The
    // colour byte 0x14 must show as 4, its low nibble.
    std::vector<std::uint8_t> blocks(2 * 3, 0);
    blocks[0] = 0x80;  // block 0, row 0: the leftmost pixel
    blocks[5] = 0x01;  // block 0, row 1: the rightmost pixel
    escos_colors colors{9, 0, 1};
    indexed_image picture = render_escos_hires(simple_layout(24, 2, 1, 1), blocks, {0x14}, colors);
    EXPECT_EQ(rows_of(picture), (std::vector<std::string>{
                                    "4" + std::string(23, '9'),
                                    std::string(23, '9') + "4",
                                }));
}

TEST(RenderEscos, MulticolorPairsShowSharedColoursAndTheBlocksOwn) {
    // Background 14, $d025 11, $d026 6, own colour 2: pairs 00, 01, 10, 11.
    std::vector<std::uint8_t> blocks = {0x1b, 0x00, 0xff};
    escos_colors colors{14, 11, 6};
    indexed_image picture =
        render_escos_multicolor(simple_layout(24, 1, 1, 1), blocks, {2}, colors);
    // The block's own colour belongs to pair %10 and the second shared colour to %11: 0x1b gives
    // ee, bb, 22, 66, and the last byte 0xff gives 6 throughout.
    EXPECT_EQ(rows_of(picture)[0], "eebb2266eeeeeeee66666666");
}

TEST(StretchVertically, ShowsEveryRowTwice) {
    indexed_image picture = testing_support::image_from_rows({"12", "34"});
    // Each row is followed at once by its copy; the width stays as it was.
    EXPECT_EQ(rows_of(stretch_vertically(picture)),
              (std::vector<std::string>{"12", "12", "34", "34"}));
}

}  // namespace
}  // namespace zarnit
