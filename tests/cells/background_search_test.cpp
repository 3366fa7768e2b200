/*
 * Checks which background colours remain possible for a set of cells. The searches intersect the
 * colours of those cells, rows or sprite blocks that use up all their colours, since only these
 * force the background to be one of their own. Multicolor and Asslace are tested with the rule for
 * whole cells, FLI with the rule for pixel rows, and the two ESCOS searches on sprite blocks.
 * Further tests pin down which problem is reported first and when a debug line is printed.
 */
#include "cells/background_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

colorset set_of(std::initializer_list<int> colors) {
    colorset set;
    for (int color : colors) {
        set.add(color);
    }
    return set;
}

struct search_case {
    const char* name;
    charlist cells;
    colorset expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const search_case& c, std::ostream* os) {
    *os << c.name;
}

class FindBgColorsCellRule : public testing::TestWithParam<search_case> {};

TEST_P(FindBgColorsCellRule, IntersectsTheFourColorCells) {
    EXPECT_EQ(find_bg_colors(8, GetParam().cells, display_mode::multicolor, false, silent_report()),
              GetParam().expected);
}

// In OneFourColorCell the cell {1, 3} shares nothing with the result, yet must not empty it, as it
// has fewer than four colours. CoveredPixelsDoNotCount has five entries but four real colours, so
// counting no_color would make it fail as a five-colour cell.
INSTANTIATE_TEST_SUITE_P(
    BackgroundSearch, FindBgColorsCellRule,
    testing::Values(search_case{"SmallCellsLeaveAll", {{1, 2, 3}, {4, 4}, {5}}, colorset::all()},
                    search_case{"OneFourColorCell", {{2, 5, 9, 12}, {1, 3}}, set_of({2, 5, 9, 12})},
                    search_case{"TwoCellsShareOne", {{0, 1, 2, 3}, {0, 4, 5, 6}}, set_of({0})},
                    search_case{
                        "CoveredPixelsDoNotCount", {{1, 2, 3, no_color, 4}}, set_of({1, 2, 3, 4})}),
    [](const auto& info) { return std::string(info.param.name); });

struct failure_case {
    const char* name;
    charlist cells;
    const char* message;
};

void PrintTo(const failure_case& c, std::ostream* os) {
    *os << c.name;
}

class FindBgColorsCellRuleFails : public testing::TestWithParam<failure_case> {};

TEST_P(FindBgColorsCellRuleFails, WithTheFirstProblemInCellOrder) {
    EXPECT_THAT(
        [&] { find_bg_colors(8, GetParam().cells, display_mode::asslace, false, silent_report()); },
        ThrowsMessage<error>(StrEq(GetParam().message)));
}

// The last two cases hold both problems in opposite order. In EmptyCandidatesComeFirst the second
// cell empties the candidates before the five-colour cell is reached. In FiveColorsComeFirst the
// second cell has too many colours before the third could empty them.
INSTANTIATE_TEST_SUITE_P(
    BackgroundSearch, FindBgColorsCellRuleFails,
    testing::Values(
        failure_case{"NoCommonColor", {{0, 1, 2, 3}, {4, 5, 6, 7}}, "Can't find background color!"},
        failure_case{
            "FiveColors", {{1, 2, 3}, {1, 2, 3, 4, 5}}, "Too many colors in a single char!"},
        failure_case{"EmptyCandidatesComeFirst",
                     {{0, 1, 2, 3}, {4, 5, 6, 7}, {1, 2, 3, 4, 5}},
                     "Can't find background color!"},
        failure_case{"FiveColorsComeFirst",
                     {{0, 1, 2, 3}, {1, 2, 3, 4, 5}, {8, 9, 10, 11}},
                     "Too many colors in a single char!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindBgColorsRowRule, OnlyRowsWithFourColorsConstrain) {
    // Rows of four pixels: the cell has six colours, each row at most four.
    charlist cells = {{1, 2, 3, 4, 1, 2, 5, 6}, {7, 7, 7, 7, 2, 3, 4, 5}};
    // The rows {1, 2, 3, 4} and {1, 2, 5, 6} leave 1 and 2, the row of 7s is skipped, and {2, 3,
    // 4, 5} leaves 2.
    EXPECT_EQ(find_bg_colors(4, cells, display_mode::fli, false, silent_report()), set_of({2}));
}

TEST(FindBgColorsRowRule, FiveColorRowNeitherConstrainsNorStops) {
    charlist cells = {{1, 2, 3, 4, 5, 9, 9, 9, 9, 9}};
    // At width 5 the first row has five colours and the second one, so no row has exactly four and
    // all colours remain.
    EXPECT_EQ(find_bg_colors(5, cells, display_mode::fli, false, silent_report()), colorset::all());
}

TEST(FindBgColorsRowRule, EmptyResultIsNoErrorHere) {
    // The same cells as NoCommonColor, where the cell rule throws. The row rule returns the empty
    // set, so its caller has to test for it.
    charlist cells = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    EXPECT_TRUE(find_bg_colors(4, cells, display_mode::fli, false, silent_report()).empty());
}

TEST(FindEscosBgColors, OnlyTwoColorBlocksConstrain) {
    charlist blocks = {{3}, {3, 4}, {1, 2, 3}, {4, 4, 9, 9}};
    // Only {3, 4} and {4, 9} have exactly two colours, and they share 4. Counting {3} or {1, 2, 3}
    // as well would leave nothing.
    EXPECT_EQ(find_escos_bg_colors(blocks), set_of({4}));
}

TEST(FindEscosMcBgColors, IntersectsFourColorBlocks) {
    charlist blocks = {{1, 6, 11, 14}, {6, 11, 14}, {2, 6, 11, 14}};
    // The two four-colour blocks share 6, 11 and 14. The middle block holds exactly these, so it
    // does not change the result.
    EXPECT_EQ(find_escos_mc_bg_colors(blocks), set_of({6, 11, 14}));
}

TEST(FindEscosMcBgColors, RefusesFiveColorBlocks) {
    charlist blocks = {{1, 2, 3, 4, 5}};
    EXPECT_THAT([&] { find_escos_mc_bg_colors(blocks); },
                ThrowsMessage<error>(StrEq("Too many colors in a single sprite block!")));
}

TEST(BackgroundSearch, DebugLineOnlyForCellAndRowRules) {
    charlist cells = {{1, 2}};
    std::string printed;
    // The sink appends to `printed` through a reference, so the text has to be cleared before each
    // case or earlier lines would add up.
    report_sink sink = [&](const std::string& line) { printed += line; };
    struct debug_case {
        const char* name;
        std::function<void()> search;
        const char* printed;
    };
    std::vector<debug_case> cases = {
        {"CellRule", [&] { find_bg_colors(8, cells, display_mode::multicolor, true, sink); },
         "Find bg colors...\n"},
        {"RowRule", [&] { find_bg_colors(2, cells, display_mode::fli, true, sink); },
         "Find bg colors...\n"},
        {"NoDebug", [&] { find_bg_colors(8, cells, display_mode::multicolor, false, sink); }, ""},
        {"EscosHires", [&] { find_escos_bg_colors(cells); }, ""},
        {"EscosMulticolor", [&] { find_escos_mc_bg_colors(cells); }, ""},
    };
    for (const debug_case& c : cases) {
        SCOPED_TRACE(c.name);
        printed.clear();
        c.search();
        EXPECT_EQ(printed, c.printed);
    }
}

}  // namespace
}  // namespace zarnit
