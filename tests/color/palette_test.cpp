/*
 * Checks the search for the nearest palette colour at three levels: the weighted error between two
 * colours, the index chosen for one pixel, and the conversion of a whole picture. The picture test
 * uses find_closest_color as its reference, so it relies on the single-pixel cases being right.
 */
#include "color/palette.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zarnit {
namespace {

struct closest_case {
    const char* name;
    rgb pixel;
    int expected;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name instead of
// the raw bytes of the struct.
void PrintTo(const closest_case& c, std::ostream* os) {
    *os << c.name;
}

class FindClosestColor : public testing::TestWithParam<closest_case> {};

TEST_P(FindClosestColor, ReturnsNearestIndexWithTiesToTheLowest) {
    EXPECT_EQ(find_closest_color(GetParam().pixel), GetParam().expected);
}

// Level 88 is 20 away from both 68 and 108, an error of 400 each, so the lower index wins. Level
// 34 is 34 away from both 0 and 68, an error of 1156, while 0x433900 gives only 767.918 and is
// chosen.
INSTANTIATE_TEST_SUITE_P(
    Palette, FindClosestColor,
    testing::Values(closest_case{"Black", {0, 0, 0}, 0}, closest_case{"White", {255, 255, 255}, 1},
                    closest_case{"PaletteGrey", {108, 108, 108}, 12},
                    closest_case{"TieBetween11And12GoesTo11", {88, 88, 88}, 11},
                    closest_case{"DarkGreyGoesToBrown", {34, 34, 34}, 9},
                    closest_case{"LightGreyGoesToYellow", {200, 200, 200}, 7},
                    closest_case{"MiddleGrey", {128, 128, 128}, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalcError, WeighsTheChannels) {
    // The weights add up to 1, so an equal step of 20 in each channel gives 20 squared.
    EXPECT_DOUBLE_EQ(calc_error({88, 88, 88}, 0x444444), 400.0);
    // The channel differences are 33, 23 and 34: 0.299 * 1089 + 0.587 * 529 + 0.114 * 1156 =
    // 767.918.
    EXPECT_NEAR(calc_error({34, 34, 34}, 0x433900), 767.918, 1e-9);
}

// Many distinct values, with repeats and values whose remembered slots collide.
TEST(ConvertTo64Colors, EveryPixelGetsItsNearestColor) {
    std::mt19937 random(7);
    rgb_image picture;
    picture.width = 96;
    picture.height = 64;
    for (int i = 0; i < picture.width * picture.height; ++i) {
        // Every third pixel repeats an earlier one. The first repeat comes at index 2, so the
        // modulo never divides by zero.
        if (i % 3 == 2) {
            picture.pixels.push_back(picture.pixels[random() % picture.pixels.size()]);
        } else {
            picture.pixels.push_back({static_cast<std::uint8_t>(random()),
                                      static_cast<std::uint8_t>(random()),
                                      static_cast<std::uint8_t>(random())});
        }
    }
    indexed_image image = convert_to_64_colors(picture);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            ASSERT_EQ(image.at(x, y), find_closest_color(picture.at(x, y))) << x << ", " << y;
        }
    }
}

}  // namespace
}  // namespace zarnit
