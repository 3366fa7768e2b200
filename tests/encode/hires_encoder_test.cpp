/*
 * Checks how a cell becomes hires data in two steps: choose_hires_colors picks the colour byte,
 * and hires_bitmap packs the pixels by that choice, so it takes the first call's result. In 8
 * pixel wide cells the high nibble is the colour of the one bits and the low nibble that of the
 * zero bits; a 24 pixel wide block has one colour for its pixels besides the background. The dump
 * tests run both steps over lists of cells, where the colour bytes go to the screen for narrow
 * cells and to the colour RAM for wide blocks.
 */
#include "encode/hires_encoder.h"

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

// The lower of two colours takes the high nibble: 2 and 7 give 0x27, and the row 77227722 packs to
// 0x33, its 2s being the ones. A lone colour stays in the low nibble over an all-zero bitmap, so
// colour 5 gives 5 and not 0x50.
struct hires_case {
    const char* name;
    c64char cell;
    int color_byte;
    bytes bitmap;
};

void PrintTo(const hires_case& c, std::ostream* os) {
    *os << c.name;
}

class HiresCell : public testing::TestWithParam<hires_case> {};

TEST_P(HiresCell, ColorByteAndBitmap) {
    const hires_case& c = GetParam();
    hires_colors colors = choose_hires_colors(c.cell, 8, no_color);
    EXPECT_EQ(colors.color_byte, c.color_byte);
    EXPECT_EQ(hires_bitmap(c.cell, 8, no_color, colors), c.bitmap);
}

// A pixel of no_color counts as no colour and becomes a zero bit. Positions run row by row, so 8
// and 9 are the first two pixels of row 1.
c64char with_covered(c64char cell, std::initializer_list<int> positions) {
    for (int position : positions) {
        cell[position] = no_color;
    }
    return cell;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    HiresEncoder, HiresCell,
    testing::Values(
        hires_case{"TwoColorsLowerTakesTheOneBits",
                   cell_from_rows({"77227722", "22222222", "77777777", "27777777",
                                   "77777772", "72727272", "77777777", "77777777"}),
                   0x27, {0x33, 0xFF, 0x00, 0x80, 0x01, 0x55, 0x00, 0x00}},
        hires_case{"OneColor", c64char(64, 5), 5, bytes(8, 0)},
        hires_case{"CoveredPixelsAreZeroBits",
                   with_covered(cell_from_rows({"33333333", "99999999", "33333333", "33333333",
                                                "33333333", "33333333", "33333333", "33333333"}),
                                {0, 1, 8, 9}),
                   0x39, {0x3F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        hires_case{"AllCovered", c64char(64, no_color), 0, bytes(8, 0)},
        hires_case{"FourRowCell", c64char(32, 2), 2, bytes(4, 0)}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(HiresEncoder, ThreeColorsAreTooMany) {
    c64char cell(64, 1);
    cell[10] = 2;
    // The third colour sits on the last pixel, so the error comes only if the whole cell is
    // examined.
    cell[63] = 3;
    EXPECT_THAT([&] { choose_hires_colors(cell, 8, no_color); },
                ThrowsMessage<error>(StrEq("Too many colors!")));
}

TEST(HiresEncoder, UnsupportedCellWidth) {
    c64char cell(16, 1);
    // Stands outside the expectation because choosing colours must succeed at width 16; only the
    // packing may throw.
    hires_colors colors = choose_hires_colors(cell, 16, no_color);
    EXPECT_THAT([&] { hires_bitmap(cell, 16, no_color, colors); },
                ThrowsMessage<error>(StrEq("Unsupported charwidth")));
}

struct escos_case {
    const char* name;
    int bg_color;
    int first_color;
    int other_color;
    int color_byte;
    bytes first_row;
};

void PrintTo(const escos_case& c, std::ostream* os) {
    *os << c.name;
}

class EscosHiresBlock : public testing::TestWithParam<escos_case> {};

// The block's first pixel has one colour and every other pixel the other.
TEST_P(EscosHiresBlock, NonBackgroundPixelsAreOneBits) {
    const escos_case& c = GetParam();
    c64char block(24 * 21, static_cast<std::uint8_t>(c.other_color));
    block[0] = static_cast<std::uint8_t>(c.first_color);
    hires_colors colors = choose_hires_colors(block, 24, c.bg_color);
    EXPECT_EQ(colors.color_byte, c.color_byte);
    bytes bitmap = hires_bitmap(block, 24, c.bg_color, colors);
    ASSERT_EQ(bitmap.size(), 63u);
    EXPECT_EQ(bytes(bitmap.begin(), bitmap.begin() + 3), c.first_row);
    // A row of 24 pixels fills 3 bytes and 21 rows fill 63, so 60 bytes follow the first row. With
    // no_color as the background the comparison is false and all of them are ones.
    std::uint8_t rest = c.other_color == c.bg_color ? 0x00 : 0xFF;
    EXPECT_EQ(bytes(bitmap.begin() + 3, bitmap.end()), bytes(60, rest));
}

// More than one colour besides the background is no error in a wide block: 9 and 4 over background
// 2 both become one bits, and the lower, 4, is the colour kept.
INSTANTIATE_TEST_SUITE_P(
    HiresEncoder, EscosHiresBlock,
    testing::Values(escos_case{"LeftmostPixel", 0, 1, 0, 1, {0x80, 0x00, 0x00}},
                    escos_case{"OnlyBackground", 0, 0, 0, 0, {0x00, 0x00, 0x00}},
                    escos_case{"ForcedBackgroundNotInBlock", 2, 9, 4, 4, {0xFF, 0xFF, 0xFF}},
                    escos_case{"LowestNonBackgroundWins", no_color, 9, 4, 4, {0xFF, 0xFF, 0xFF}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DumpHiresChars, EncodesBitmapAndScreenInCellOrder) {
    encoded_chars encoded = dump_hires_chars(8, no_color, {c64char(64, 5), c64char(64, 12)});
    EXPECT_EQ(encoded.bitmap, bytes(16, 0));
    EXPECT_EQ(encoded.screen, (bytes{5, 12}));
    EXPECT_TRUE(encoded.color_ram.empty());
}

TEST(DumpHiresChars, EscosBlocksKeepTheirSpriteColorInTheColorRam) {
    encoded_chars encoded = dump_hires_chars(24, 0, {c64char(24 * 21, 3)});
    EXPECT_EQ(encoded.bitmap, bytes(63, 0xFF));
    EXPECT_EQ(encoded.color_ram, bytes{3});
    EXPECT_TRUE(encoded.screen.empty());
}

// The valid cell comes first, so the error must leave the call even after a cell has been
// accepted.
TEST(DumpHiresChars, FailsOnACellWithThreeColors) {
    c64char bad(64, 1);
    bad[0] = 2;
    bad[1] = 3;
    EXPECT_THAT(
        [&] {
            dump_hires_chars(8, no_color, {c64char(64, 4), bad});
        },
        ThrowsMessage<error>(StrEq("Too many colors!")));
}

}  // namespace
}  // namespace zarnit
