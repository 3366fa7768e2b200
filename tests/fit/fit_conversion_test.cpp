#include "fit/fit_conversion.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::image_from_rows;

// A picture of whole cells, each given as the colour of every pixel row, left to right.
indexed_image cells_side_by_side(const std::vector<std::string>& rows_of_cells, int width,
                                 int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (const std::string& cell : rows_of_cells) {
            row += cell.substr(static_cast<std::size_t>(y % (cell.size() / width)) * width, width);
        }
        rows.push_back(row);
    }
    return image_from_rows(rows);
}

struct check_case {
    const char* name;
    fit_mode mode;
    std::vector<std::string> cells;  ///< per cell: one or more 8-pixel rows, repeated down
    std::string failure;
    std::vector<int> found;
};

class CheckConversion : public testing::TestWithParam<check_case> {};

TEST_P(CheckConversion, FollowsZarnitsRules) {
    const check_case& c = GetParam();
    conversion_outcome outcome = check_conversion(cells_side_by_side(c.cells, 8, 8), c.mode);
    EXPECT_EQ(outcome.failure, c.failure);
    EXPECT_EQ(outcome.found_colors, c.found);
}

const check_case check_cases[] = {
    {"HiresTwoColours", fit_mode::hires, {"12121212"}, "", {}},
    {"HiresThreeColours", fit_mode::hires, {"12312312"}, "Too many colors!", {}},
    {"MulticolorHighestCommonColour", fit_mode::multicolor, {"00335577", "00667755"}, "", {7}},
    {"MulticolorNoFourColourCell", fit_mode::multicolor, {"00112233"}, "", {3}},
    {"MulticolorNoCommonColour",
     fit_mode::multicolor,
     {"00112233", "44556677"},
     "Can't find background color!",
     {}},
    {"MulticolorThreeCommonColours", fit_mode::multicolor, {"00112244", "00112233"}, "", {2}},
    {"MulticolorFiveColoursCounted",
     fit_mode::multicolor,
     {"01123344"},
     "Too many colors in a single char!",
     {}},
    // FLI: rows of 4 wide pixels; the background is found in the four-colour rows.
    {"FliColourRamSharedByRows",
     fit_mode::fli,
     {"00112233"
      "00334455"},
     "",
     {3}},
    {"FliNoColourRam",
     fit_mode::fli,
     {"00112233"
      "00445566"},
     "No possible char color found!",
     {0}},
    {"FliRowWithFourOthers",
     fit_mode::fli,
     {"00112233", "00445566", "12345678"},
     "Too many colors in a single FLI row!",
     {0}},
    // MCI: even columns to frame 1, odd to frame 2.
    {"MciFramesShareAColour", fit_mode::mci, {"01234536"}, "", {4, 6}},
    {"MciFramesShareNothing",
     fit_mode::mci,
     {"01234567", "01234567"},
     "Couldn't match color ram values",
     {6, 7}},
    // Asslace: on even rows frame 1 shows the middle pixels of each group of four, on odd
    // rows the outer ones; so colour 1 reaches both frames here, and not in MCI.
    {"AsslaceSplitsAfterRearranging",
     fit_mode::asslace,
     {"01214567"
      "21016745"},
     "",
     {6, 7}},
    {"MciSplitsWithoutRearranging",
     fit_mode::mci,
     {"01214567"
      "21016745"},
     "Couldn't match color ram values",
     {6, 15}},
};

INSTANTIATE_TEST_SUITE_P(Rules, CheckConversion, testing::ValuesIn(check_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckConversionEscos, NeedsThreeCommonColoursAndAtMostTwoPerHiresBlock) {
    std::vector<std::string> rows(21, std::string(24, '3') + std::string(24, '9'));
    rows[0][0] = '1';
    rows[0][24] = '1';
    indexed_image two_blocks = image_from_rows(rows);
    EXPECT_EQ(check_conversion(two_blocks, fit_mode::escos_hires).found_colors,
              std::vector<int>{1});
    rows[1][1] = '2';
    EXPECT_EQ(check_conversion(image_from_rows(rows), fit_mode::escos_hires).failure,
              "Too many colors!");

    std::vector<std::string> mc(21, std::string(24, 'e') + std::string(24, 'e'));
    mc[0].replace(0, 3, "b62");
    mc[0].replace(24, 3, "b69");
    EXPECT_EQ(check_conversion(image_from_rows(mc), fit_mode::escos_multicolor).found_colors,
              (std::vector<int>{14, 11, 6}));
    mc[0][25] = '5';
    EXPECT_EQ(check_conversion(image_from_rows(mc), fit_mode::escos_multicolor).failure,
              "Too few possible bgcolors found!\n");
}

// As zarnit -mci -bg: both frames take the forced colour, which every four-colour cell of
// either frame must hold, and the colour RAM merge still has to pair the cells.
TEST(CheckInterlacedConversion, ForcesOneBackgroundOnBothFrames) {
    indexed_image frames_differ = cells_side_by_side({"0a1a2a3a"}, 8, 8);
    EXPECT_EQ(check_conversion(frames_differ, fit_mode::mci).found_colors,
              (std::vector<int>{3, 15}));
    conversion_outcome forced = check_interlaced_conversion(frames_differ, fit_mode::mci, 2);
    EXPECT_EQ(forced.failure, "");
    EXPECT_EQ(forced.found_colors, (std::vector<int>{2, 2}));
    EXPECT_EQ(check_interlaced_conversion(frames_differ, fit_mode::mci, 5).failure,
              "A four-colour cell lacks the background 5");
    // Frame 1 shows 0, 2, 3, 4 and frame 2 1, 3, 5, 6: on 3 their colour RAM colours differ
    // and the cell's other colours have none in common.
    EXPECT_EQ(check_interlaced_conversion(cells_side_by_side({"01234536"}, 8, 8), fit_mode::mci, 3)
                  .failure,
              "Couldn't match color ram values");
}

}  // namespace
}  // namespace zarnit
