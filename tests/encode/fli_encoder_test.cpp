#include "encode/fli_encoder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

using bytes = std::vector<std::uint8_t>;

/// An 8 x 8 cell from 8 rows of 4 wide pixels (hex digits), each pixel doubled.
c64char wide_cell(const std::vector<std::string>& rows) {
    c64char cell;
    for (const std::string& row : rows) {
        for (char digit : row) {
            int color = std::stoi(std::string(1, digit), nullptr, 16);
            cell.push_back(static_cast<std::uint8_t>(color));
            cell.push_back(static_cast<std::uint8_t>(color));
        }
    }
    return cell;
}

struct encoded_cell {
    bytes color_ram;
    bytes bitmap;
    std::vector<fli_row_pair> pairs;
};

encoded_cell encode(const c64char& cell, int bg_color) {
    encoded_cell result;
    result.pairs = mc_fli_write(cell, bg_color, result.bitmap, result.color_ram);
    return result;
}

struct fli_case {
    const char* name;
    std::vector<std::string> rows;
    int bg_color;
    int color_ram;
    bytes bitmap;
    std::vector<fli_row_pair> pairs;
};

void PrintTo(const fli_case& c, std::ostream* os) {
    *os << c.name;
}

class McFliWrite : public testing::TestWithParam<fli_case> {};

TEST_P(McFliWrite, WritesColorRamThenBitmapAndReturnsRowPairs) {
    const fli_case& c = GetParam();
    encoded_cell result = encode(wide_cell(c.rows), c.bg_color);
    EXPECT_EQ(result.color_ram, bytes{static_cast<std::uint8_t>(c.color_ram)});
    EXPECT_EQ(result.bitmap, c.bitmap);
    EXPECT_EQ(result.pairs, c.pairs);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    FliEncoder, McFliWrite,
    testing::Values(
        // No row has three colours besides the background: the colour RAM takes the
        // background and no pixel uses %11.
        fli_case{"NoRowNeedsColorRam",
                 {"0120", "3400", "0000", "5550", "0006", "7800", "0990", "abab"}, 0, 0,
                 {0x18, 0x60, 0x00, 0x54, 0x01, 0x60, 0x14, 0x66},
                 {{1, 2}, {3, 4}, {0, 0}, {5, 0}, {6, 0}, {7, 8}, {9, 0}, {10, 11}}},
        // One row with 2, 5, 9: the colour RAM takes 9, the row keeps 2 and 5 in order.
        fli_case{"OneThreeColorRowTakesItsHighest",
                 {"2590", "0000", "0000", "0000", "0000", "0000", "0000", "9999"}, 0, 9,
                 {0x6c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff},
                 {{2, 5}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        // Rows {1, 2, 3} and {3, 4, 5} share only 3; first appearance orders the pairs.
        fli_case{"CommonColorOfThreeColorRows",
                 {"3210", "5430", "2100", "0000", "0000", "0000", "0000", "0000"}, 0, 3,
                 {0xd8, 0x6c, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00},
                 {{2, 1}, {5, 4}, {2, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        // Colour 0 is a real colour when the background is another one: it takes the
        // first place and a later colour the second.
        fli_case{"BlackIsARealColorBesidesAnotherBackground",
                 {"0565", "6666", "6666", "6666", "6666", "6666", "6666", "6666"}, 6, 6,
                 {0x62, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},
                 {{0, 5}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        // Colour RAM 0: in a row with no first colour the missing first colour is 0, and
        // the test order codes the colour RAM colour as %01 there.
        fli_case{"MissingFirstColorIsZeroAndTestedBeforeColorRam",
                 {"0126", "0346", "0666", "6666", "6666", "6666", "6666", "6666"}, 6, 0,
                 {0xd8, 0xd8, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00},
                 {{1, 2}, {3, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(FliCell, EncodesTheEvenColumnsOnly) {
    c64char cell = wide_cell({"1230", "0000", "0000", "0000", "0000", "0000", "0000", "0000"});
    for (std::size_t i = 1; i < cell.size(); i += 2) {
        cell[i] = 15;  // the right pixel of every pair plays no part
    }
    encoded_cell result = encode(cell, 0);
    EXPECT_EQ(result.color_ram, bytes{3});
    EXPECT_EQ(result.bitmap, (bytes{0x6c, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(result.pairs[0], (fli_row_pair{1, 2}));
}

TEST(FliCell, StopsOnRowsWithoutCommonColorOrOnAFourColorRow) {
    struct failure_case {
        const char* name;
        std::vector<std::string> rows;
        const char* message;
    };
    const failure_case cases[] = {
        {"NoCommonColor",
         {"1230", "4560", "0000", "0000", "0000", "0000", "0000", "0000"},
         "No possible char color found!"},
        // Row 0 fixes colour RAM 3; row 1 then holds 1, 2 and 4 besides it.
        {"FourColorRow",
         {"1230", "1234", "0000", "0000", "0000", "0000", "0000", "0000"},
         "Too many colors in a single FLI row!"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        bytes bitmap;
        bytes color_ram;
        EXPECT_THAT([&] { mc_fli_write(wide_cell(c.rows), 0, bitmap, color_ram); },
                    testing::ThrowsMessage<error>(testing::StrEq(c.message)));
        // Nothing of the failing cell is kept.
        EXPECT_TRUE(color_ram.empty());
        EXPECT_TRUE(bitmap.empty());
    }
}

bytes screens_of(const std::vector<fli_row_pair>& pairs) {
    return write_fli_screens(pairs);
}

TEST(WriteFliScreens, PutsRowROfEveryCellIntoScreenRPaddedTo1024) {
    std::vector<fli_row_pair> pairs;
    for (int cell = 0; cell < 3; ++cell) {
        for (int row = 0; row < 8; ++row) {
            pairs.push_back({cell + 1, row});
        }
    }
    bytes screens = screens_of(pairs);
    ASSERT_EQ(screens.size(), 8u * 1024);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        auto begin = screens.begin() + row * 1024;
        EXPECT_EQ(bytes(begin, begin + 3), (bytes{static_cast<std::uint8_t>(0x10 + row),
                                                  static_cast<std::uint8_t>(0x20 + row),
                                                  static_cast<std::uint8_t>(0x30 + row)}));
        EXPECT_EQ(std::count(begin + 3, begin + 1024, 0), 1021);
    }
}

TEST(WriteFliScreens, MoreThan1024CellsGiveLongerScreensWithoutFiller) {
    std::vector<fli_row_pair> pairs;
    for (int cell = 0; cell < 1025; ++cell) {
        for (int row = 0; row < 8; ++row) {
            pairs.push_back({row + 1, cell % 16});
        }
    }
    bytes screens = screens_of(pairs);
    ASSERT_EQ(screens.size(), 8u * 1025);
    for (int row = 0; row < 8; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screens[row * 1025], (row + 1) * 16);
        EXPECT_EQ(screens[row * 1025 + 1024], (row + 1) * 16);  // cell 1024, colour 0
        EXPECT_EQ(screens[row * 1025 + 1023], (row + 1) * 16 + 15);
    }
}

}  // namespace
}  // namespace zarnit
