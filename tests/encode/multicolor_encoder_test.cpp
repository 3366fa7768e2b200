/*
 * Checks how a cell becomes multicolor data: mc_write keeps the left pixel of each pair, gives
 * each colour a bit pair and packs four pairs into a byte. In 8 pixel wide cells the background is
 * %00, the high and low nibbles of the screen byte are %01 and %10, and the colour byte is %11. In
 * 24 pixel wide blocks three shared colours are %00, %01 and %11, and the block's own colour is
 * %10. dump_mc_chars gathers these bytes over a list of cells in order and leaves the screen empty
 * for the wide blocks.
 */
#include "encode/multicolor_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/c64.h"
#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;
using testing_support::cell_from_rows;
using testing_support::file_bytes;
using testing_support::scoped_temp_dir;
using bytes = std::vector<std::uint8_t>;

/// An 8 x 8 cell whose first row is `first_row` and whose other rows repeat `fill`.
c64char char_with_first_row(const std::string& first_row, char fill) {
    // `fill` is a hex digit, such as 'c' for colour 12, and not a colour number. `first_row` needs
    // 8 digits to keep the cell at 64 pixels.
    std::vector<std::string> rows(8, std::string(8, fill));
    rows[0] = first_row;
    return cell_from_rows(rows);
}

TEST(Downsample, KeepsTheLeftPixelOfEveryPair) {
    EXPECT_EQ(downsample({1, 2, 1, 2, 1, 2, 1, 2}), (c64char{1, 1, 1, 1}));
    EXPECT_EQ(downsample({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), (c64char{0, 2, 4, 6, 8, 10}));
}

// `first_byte` is row 0 and `other_bytes` is each of rows 1-7. A `color_byte` of no_color means
// that no pixel needs %11: the halved row 9, 4, 2, 9 over background 9 gives 00 01 10 00, which is
// 0x18, with both colours in the screen byte 0x42.
struct mc_case {
    const char* name;
    int bg_color;
    c64char cell;
    int screen_byte;
    int color_byte;
    std::uint8_t first_byte;
    std::uint8_t other_bytes;
};

void PrintTo(const mc_case& c, std::ostream* os) {
    *os << c.name;
}

class McCell : public testing::TestWithParam<mc_case> {};

TEST_P(McCell, ScreenColorAndBitPairs) {
    const mc_case& c = GetParam();
    // The 0 and 1 have no effect at width 8: in RightPixelsAreIgnored colour 1 is coded %01
    // through the screen byte 0x10, not %11 as a shared colour of a wide block would be.
    mc_cell encoded = mc_write(8, c.cell, {c.bg_color, 0, 1});
    EXPECT_EQ(encoded.screen_byte, c.screen_byte);
    EXPECT_EQ(encoded.color_byte, c.color_byte);
    bytes expected(8, c.other_bytes);
    expected[0] = c.first_byte;
    EXPECT_EQ(encoded.bitmap, expected);
}

INSTANTIATE_TEST_SUITE_P(
    MulticolorEncoder, McCell,
    testing::Values(
        // Half-width row 0, 12, 7, 3: pairs 00, 01, 10, 11.
        mc_case{"ThreeColorsBesidesBackground", 0, char_with_first_row("00cc7733", '0'), 0xC7, 3,
                0x1B, 0x00},
        mc_case{"OneColor", 0, char_with_first_row("55555555", '0'), 0x50, no_color, 0x55, 0x00},
        mc_case{"TwoColors", 9, char_with_first_row("99442299", '4'), 0x42, no_color, 0x18, 0x55},
        mc_case{"OnlyBackground", 6, c64char(64, 6), 0x00, no_color, 0x00, 0x00},
        mc_case{"RightPixelsAreIgnored", 0, char_with_first_row("12121212", '1'), 0x10, no_color,
                0x55, 0x55},
        mc_case{"ForcedBackgroundMissingFromFourColors", 6, char_with_first_row("00cc7733", '0'),
                0x00, no_color, 0x00, 0x00}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MulticolorEncoder, FiveColorsAfterDownsamplingAreRefused) {
    // Halving leaves 1, 2, 3 and 4 in row 0 and the other rows add 5, one colour more than the
    // four bit pairs can tell apart.
    c64char cell = char_with_first_row("11223344", '5');
    EXPECT_THAT(
        [&] {
            mc_write(8, cell, {0, 0, 1});
        },
        ThrowsMessage<error>(StrEq("Too many colors in a single char after downsampling!")));
}

/// A 24 x 21 block whose first row is `first_row` (24 digits) and whose other pixels are `fill`.
c64char block_with_first_row(const std::string& first_row, char fill) {
    std::vector<std::string> rows(21, std::string(24, fill));
    rows[0] = first_row;
    return cell_from_rows(rows);
}

// `shared` lists the colours of %00, %01 and %11 in that order. Two colours outside them leave
// `color_byte` at 0 and their pixels at %00, so the halved pixels 2, 9, 11, 11 with 11 shared as
// %01 give 00 00 01 01, which is 0x05.
struct escos_case {
    const char* name;
    mc_shared_colors shared;
    c64char block;
    int color_byte;
    bytes first_row;
    std::uint8_t other_bytes;
};

void PrintTo(const escos_case& c, std::ostream* os) {
    *os << c.name;
}

class EscosMcBlock : public testing::TestWithParam<escos_case> {};

TEST_P(EscosMcBlock, SharedColorsAndOwnColor) {
    const escos_case& c = GetParam();
    mc_cell encoded = mc_write(24, c.block, c.shared);
    EXPECT_EQ(encoded.color_byte, c.color_byte);
    ASSERT_EQ(encoded.bitmap.size(), 63u);
    EXPECT_EQ(bytes(encoded.bitmap.begin(), encoded.bitmap.begin() + 3), c.first_row);
    EXPECT_EQ(bytes(encoded.bitmap.begin() + 3, encoded.bitmap.end()), bytes(60, c.other_bytes));
}

INSTANTIATE_TEST_SUITE_P(
    MulticolorEncoder, EscosMcBlock,
    testing::Values(
        // 14, 11, 2, 6 encode as 00, 01, 10, 11.
        escos_case{"OwnColor",
                   {14, 11, 6},
                   block_with_first_row("eebb2266eeeeeeee66666666", 'e'),
                   2,
                   {0x1B, 0x00, 0xFF},
                   0x00},
        escos_case{"TwoOwnColorsAreDropped",
                   {14, 11, 6},
                   block_with_first_row("2299bbbb2222222299999999", 'e'),
                   0,
                   {0x05, 0x00, 0x00},
                   0x00},
        // With -bg 0 the shared colours 0 and 1: 0 is %01, since that assignment comes later.
        escos_case{"SharedColorOverridesBackground",
                   {0, 0, 1},
                   block_with_first_row("001133331111111100000000", '0'),
                   3,
                   {0x7A, 0xFF, 0x55},
                   0x55}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DumpMcChars, EncodesBitmapColorAndScreenInCellOrder) {
    charlist cells = {char_with_first_row("00cc7733", '0'), c64char(64, 5)};
    encoded_chars encoded = dump_mc_chars(0, 1, display_mode::multicolor, 8, 0, cells);
    bytes bitmap(16, 0);
    bitmap[0] = 0x1B;
    // The second cell owns bytes 8-15. Its colour RAM entry is no_color and not left out, which
    // keeps entry n of the colour RAM and of the screen with cell n.
    std::fill(bitmap.begin() + 8, bitmap.end(), 0x55);
    EXPECT_EQ(encoded.bitmap, bitmap);
    EXPECT_EQ(encoded.color_ram, (bytes{3, no_color}));
    EXPECT_EQ(encoded.screen, (bytes{0xC7, 0x50}));
}

TEST(DumpMcChars, EscosBlocksHaveNoScreenRam) {
    encoded_chars encoded =
        dump_mc_chars(11, 6, display_mode::multicolor, 24, 14, {c64char(24 * 21, 2)});
    // Colour 2 is none of the shared 14, 11 and 6, so each byte is four %10 pairs, 0xAA.
    EXPECT_EQ(encoded.bitmap, bytes(63, 0xAA));
    EXPECT_EQ(encoded.color_ram, bytes{2});
    EXPECT_TRUE(encoded.screen.empty());
}

}  // namespace
}  // namespace zarnit
