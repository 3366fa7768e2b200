#include "color/lab_color.h"

#include <gtest/gtest.h>

namespace zarnit {
namespace {

struct difference_case {
    lab first;
    lab second;
    double expected;
};

// Published reference pairs for CIEDE2000, chosen to cover the hue wrap-around, the blue
// rotation term, neutral colours and large differences.
TEST(Ciede2000, MatchesReferencePairs) {
    const difference_case cases[] = {
        {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}, 2.0425},
        {{50, 3.1571f, -77.2803f}, {50, 0, -82.7485f}, 2.8615},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49f, -0.001f}, {50, -2.49f, 0.0011f}, 7.2195},
        {{50, 2.5f, 0}, {73, 25, -18}, 27.1492},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644},
        {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373},
        {{90.9257f, -0.5406f, -0.9208f}, {88.6381f, -0.8985f, -0.7239f}, 1.5381},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ciede2000(c.first, c.second), c.expected, 2e-4);
        EXPECT_NEAR(ciede2000(c.second, c.first), c.expected, 2e-4);
    }
    EXPECT_EQ(ciede2000(lab{40, 10, -5}, lab{40, 10, -5}), 0.0);
}

TEST(RgbToLab, MapsWhiteBlackAndGreyToTheNeutralAxis) {
    lab white = rgb_to_lab(rgb{255, 255, 255});
    EXPECT_NEAR(white.l, 100.0, 0.01);
    EXPECT_NEAR(white.a, 0.0, 0.01);
    EXPECT_NEAR(white.b, 0.0, 0.01);
    lab black = rgb_to_lab(rgb{0, 0, 0});
    EXPECT_NEAR(black.l, 0.0, 0.01);
    lab grey = rgb_to_lab(rgb{119, 119, 119});
    EXPECT_NEAR(grey.l, 50.0, 0.3);
    EXPECT_NEAR(grey.a, 0.0, 0.01);
    lab red = rgb_to_lab(rgb{255, 0, 0});
    EXPECT_NEAR(red.l, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
}

}  // namespace
}  // namespace zarnit
