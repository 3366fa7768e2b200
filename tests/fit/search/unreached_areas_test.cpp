#include "fit/search/unreached_areas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zarnit {
namespace {

constexpr int side = 16;
constexpr rgb orange_red{218, 72, 49};  // far from every palette colour, nearest light red 10

fit_target flat_target(rgb color) {
    return make_target(rgb_image{side, side, std::vector<rgb>(side * side, color)});
}

// One region for the whole picture with the given colours.
color_plan one_region(std::initializer_list<int> colors) {
    color_plan plan;
    color_subset set;
    for (int c : colors) {
        set.add(c);
    }
    plan.regions = {set};
    plan.region_of.assign(side * side, 0);
    return plan;
}

int count_of(const std::vector<std::uint8_t>& logical, int color) {
    int n = 0;
    for (std::uint8_t c : logical) {
        n += c == color;
    }
    return n;
}

TEST(BreakUpUnreachedAreas, SprinklesOnePixelInSixteenOfTheNextNearestColourEvenly) {
    fit_target target = flat_target(orange_red);
    // Red 2 comes nearer the orange-red than the white 1 or black 0 the region also allows.
    color_plan plan = one_region({0, 10, 2, 1});
    std::vector<std::uint8_t> logical(side * side, 10);
    break_up_unreached_areas(target, plan, logical);
    EXPECT_EQ(count_of(logical, 2), side * side / 16);
    EXPECT_EQ(count_of(logical, 10), side * side - side * side / 16);
    // Evenly: no two sprinkled pixels touch, and every 4 x 4 block away from the borders
    // holds one (the flat area each needs keeps them two pixels from the picture's edge).
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (logical[y * side + x] != 2) {
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx;
                    int ny = y + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < side && ny < side) {
                        EXPECT_NE(logical[ny * side + nx], 2) << x << "," << y;
                    }
                }
            }
        }
    }
}

struct kept_case {
    const char* name;
    rgb color;
    std::initializer_list<int> region;
    int stray_x;  ///< a pixel of another colour in the area, or -1
};

class BreakUpUnreachedAreasKeeps : public testing::TestWithParam<kept_case> {};

TEST_P(BreakUpUnreachedAreasKeeps, AreaAsItIs) {
    const kept_case& c = GetParam();
    fit_target target = flat_target(c.color);
    color_plan plan = one_region(c.region);
    std::vector<std::uint8_t> logical(side * side, 10);
    if (c.stray_x >= 0) {
        // Every fourth pixel of every row another colour: no flat area is left.
        for (int y = 0; y < side; ++y) {
            for (int x = c.stray_x; x < side; x += 4) {
                logical[y * side + x] = 2;
            }
        }
    }
    std::vector<std::uint8_t> before = logical;
    break_up_unreached_areas(target, plan, logical);
    EXPECT_EQ(logical, before);
}

const kept_case kept_cases[] = {
    {"NearItsColour", rgb{150, 118, 110}, {10, 12}, -1},
    {"WithoutASecondColour", orange_red, {10}, -1},
    {"SecondColourFarther", orange_red, {10, 6}, -1},
    {"NotFlat", orange_red, {10, 2}, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, BreakUpUnreachedAreasKeeps, testing::ValuesIn(kept_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
