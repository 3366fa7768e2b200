/*
 * Checks how process_charlist picks a background for a list of cells, what it reports, when it
 * gives up, and how it reduces the list to unique cells. Cells come from cell_of or distinct_cells
 * and need as many pixels as the width and height passed with them. The parameterized cases cover
 * successful choices; separate tests cover the errors and the map from picture cells to unique
 * cells.
 */
#include "convert/process_charlist.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/c64.h"
#include "common/error.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;
using bytes = std::vector<std::uint8_t>;

/// A cell of `size` pixels showing the given colours, the first one filling the rest.
c64char cell_of(std::initializer_list<int> colors, std::size_t size = 64) {
    // The list must not be empty, since its first colour is the fill.
    c64char cell(size, static_cast<std::uint8_t>(*colors.begin()));
    std::size_t i = 0;
    for (int color : colors) {
        // Colour k lands on pixel 2k, the first of a pixel pair: {0, 1, 2, 3} starts 0 0 1 0 2 0 3
        // 0. The cell therefore needs twice as many pixels as there are colours; four colours just
        // fit in 8 pixels.
        cell[2 * i++] = static_cast<std::uint8_t>(color);
    }
    return cell;
}

// The settings and cells for one call, with the background it must return and the exact text it
// must report. When escos is set, the cells must be sprite-sized.
struct hub_case {
    const char* name;
    display_mode mode;
    int bg_color;
    bool escos;
    charlist cells;
    int result;
    const char* printed;
};

// GoogleTest finds this by argument-dependent lookup and shows the name in failures instead of
// dumping the struct's bytes.
void PrintTo(const hub_case& c, std::ostream* os) {
    *os << c.name;
}

class ProcessCharlist : public testing::TestWithParam<hub_case> {};

TEST_P(ProcessCharlist, ChoosesAndReportsTheBackground) {
    const hub_case& c = GetParam();
    int width = c.escos ? sprite_width : char_width;
    int height = c.escos ? sprite_height : char_height;
    std::string printed;
    charlist_result result =
        process_charlist(c.mode, c.bg_color, c.escos, false, width, height, false, c.cells,
                         [&](const std::string& line) { printed += line; });
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(result.bg_color, c.result);
}

// The pixel count of a sprite-sized cell, 24 by 21 or 504; it must agree with the dimensions
// passed along with such cells.
constexpr std::size_t block = sprite_width * sprite_height;

// A forced background is returned without a report, even if no cell shows it. In
// HighestCommonColor the four-colour cells share 0 and 6, and the cell of 9 alone rules nothing
// out, so 6 wins. Single-colour blocks leave every colour possible, hence 15. In
// EscosMulticolorSharedColors the blocks share 6, 11 and 14, handed out from the highest down: 14
// to the background, 11 to $d025, 6 to $d026.
INSTANTIATE_TEST_SUITE_P(
    CellListProcessing, ProcessCharlist,
    testing::Values(
        hub_case{"HiresSearchesNothing",
                 display_mode::hires,
                 no_color,
                 false,
                 {cell_of({1, 2})},
                 no_color,
                 ""},
        hub_case{"ForcedBackgroundIsKept",
                 display_mode::multicolor,
                 6,
                 false,
                 {cell_of({0, 1, 2, 3})},
                 6,
                 ""},
        hub_case{"HighestCommonColor",
                 display_mode::multicolor,
                 no_color,
                 false,
                 {cell_of({0, 6, 1, 2}), cell_of({0, 6, 3, 4}), cell_of({9})},
                 6,
                 "bgcolor: 6\n"},
        hub_case{"EscosHiresSingleColorBlocks",
                 display_mode::hires,
                 no_color,
                 true,
                 {cell_of({3}, block), cell_of({4}, block)},
                 15,
                 "bgcolor: 15\n"},
        hub_case{"EscosHiresForced", display_mode::hires, 2, true, {cell_of({3, 4}, block)}, 2, ""},
        hub_case{"EscosMulticolorSharedColors",
                 display_mode::multicolor,
                 no_color,
                 true,
                 {cell_of({1, 6, 11, 14}, block), cell_of({6, 11, 14}, block)},
                 14,
                 "bgcolor: 14\n$d025: 11\n$d026: 6\n"},
        hub_case{"EscosMulticolorForced",
                 display_mode::multicolor,
                 3,
                 true,
                 {cell_of({1, 6, 11, 14}, block)},
                 3,
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessCharlistFails, TooFewSharedColorCandidates) {
    // Both blocks show four colours but share only 1 and 2, one fewer than the background, $d025
    // and $d026 need together.
    charlist blocks = {cell_of({1, 2, 3, 4}, block), cell_of({1, 2, 5, 6}, block)};
    EXPECT_THAT(
        [&] {
            process_charlist(display_mode::multicolor, no_color, true, false, 24, 21, false, blocks,
                             silent_report());
        },
        ThrowsMessage<error>(StrEq("Too few possible bgcolors found!\n")));
}

TEST(ProcessCharlistFails, EmptyFliRowCandidates) {
    // Two cells of a single pixel row, each with four colours and none in common, so no background
    // suits both.
    charlist cells = {cell_of({0, 1, 2, 3}, 8), cell_of({4, 5, 6, 7}, 8)};
    EXPECT_THAT(
        [&] {
            process_charlist(display_mode::fli, no_color, false, false, 8, 1, false, cells,
                             silent_report());
        },
        ThrowsMessage<error>(StrEq("Too few possible bgcolors found!\n")));
}

/// `count` distinct two-colour cells: cell i shows its number in binary in its first row.
charlist distinct_cells(int count) {
    charlist cells;
    for (int i = 0; i < count; ++i) {
        c64char cell(64, 0);
        // Number 256 needs the ninth bit, which falls on pixel 8. With eight bits cell 256 would
        // equal cell 0, and a list of 257 would hold only 256 different cells.
        for (int bit = 0; bit < 9; ++bit) {
            cell[bit] = (i >> bit) & 1;
        }
        cells.push_back(cell);
    }
    return cells;
}

// Hires with unique cells switched on by the fourth argument; errors pass through to the caller.
charlist_result unique_hub(const charlist& cells) {
    return process_charlist(display_mode::hires, no_color, false, true, 8, 8, false, cells,
                            silent_report());
}

TEST(ProcessCharlistUnique, EncodesOneEntryPerUniqueCellAndTheMap) {
    charlist cells = {cell_of({5}), cell_of({7}), cell_of({5}), cell_of({6})};
    charlist_result result = unique_hub(cells);
    EXPECT_EQ(result.bg_color, no_color);
    // Unique cells are ordered from the largest down: 7, 6, 5. The input 5, 7, 5, 6 thus maps to
    // 2, 0, 2, 1, and three entries of 8 bytes make the 24 bitmap bytes.
    EXPECT_EQ(result.chars.screen, (bytes{7, 6, 5}));
    EXPECT_EQ(result.chars.bitmap.size(), 24u);
    EXPECT_EQ(result.char_map, (bytes{2, 0, 2, 1}));
}

TEST(ProcessCharlistUnique, AcceptsExactly256) {
    charlist cells = distinct_cells(256);
    // A repeated cell makes the list 257 long, which shows that the limit counts unique cells and
    // not the list's length.
    cells.push_back(cells[0]);
    charlist_result result = unique_hub(cells);
    ASSERT_EQ(result.char_map.size(), 257u);
    // Cell 0 is all background, the smallest cell: the last unique entry.
    EXPECT_EQ(result.char_map[0], 255);
    EXPECT_EQ(result.char_map[256], 255);
    EXPECT_EQ(result.chars.screen.size(), 256u);
}

TEST(ProcessCharlistUnique, RefusesMoreThan256) {
    // The 257th entry would have index 256, which a one-byte map entry cannot hold.
    EXPECT_THAT([&] { unique_hub(distinct_cells(257)); },
                ThrowsMessage<error>(StrEq("More than 256 unique chars!")));
}

TEST(ProcessCharlistUnique, NoMapWithoutUniqueCells) {
    charlist_result result = process_charlist(display_mode::hires, no_color, false, false, 8, 8,
                                              false, {cell_of({5})}, silent_report());
    EXPECT_TRUE(result.char_map.empty());
}

}  // namespace
}  // namespace zarnit
