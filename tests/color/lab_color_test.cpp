/*
 * Checks the conversions to lab and the CIEDE2000 colour difference in both precisions. The double
 * version is held to published numbers first, and the single-precision version is then held to the
 * double one, so an error in the first would spread to the second check. Likewise linear_to_lab is
 * compared with rgb_to_lab, and rgb_to_lab alone is pinned to known neutral and red values.
 */
#include "color/lab_color.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "color/light_mix.h"

namespace zarnit {
namespace {

// The float literals in the table are narrowed to the lab fields, while the expected difference
// stays double, so the tolerance has to cover the input rounding too.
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
        // The expected values have four decimals, so they may be off by 5e-5 themselves; 2e-4
        // leaves room for that and for the float inputs. The swapped call below checks that the
        // order of the two colours does not matter.
        EXPECT_NEAR(ciede2000(c.first, c.second), c.expected, 2e-4);
        EXPECT_NEAR(ciede2000(c.second, c.first), c.expected, 2e-4);
    }
    // Equal colours must give exactly zero, not merely a small number, hence EXPECT_EQ.
    EXPECT_EQ(ciede2000(lab{40, 10, -5}, lab{40, 10, -5}), 0.0);
}

// The fit's single-precision CIEDE2000 (of colours from linear light) agrees with the
// double-precision one, on the reference pairs and on pairs spread over the whole gamut,
// hue wrap-around and near-greys included.
TEST(Ciede2000Float, AgreesWithTheDoublePrecisionFormula) {
    // No expected numbers are needed here, since the double-precision result serves as the
    // reference. The last pair covers identical colours.
    const std::pair<lab, lab> references[] = {
        {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}},
        {{50, 2.49f, -0.001f}, {50, -2.49f, 0.0011f}},
        {{50, 2.5f, 0}, {73, 25, -18}},
        {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}},
        {{40, 10, -5}, {40, 10, -5}},
    };
    for (const auto& [x, y] : references) {
        EXPECT_NEAR(ciede2000_float(x, y), ciede2000(x, y), 1e-3);
    }
    // A fixed start and unsigned arithmetic, which wraps modulo 2^32, give the same colours on
    // every run.
    std::uint32_t state = 1;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits, which a float holds exactly, so the result lies in
        // [0, 1). The first state is 1015568748, which gives 3967065 / 16777216, about 0.2365.
        return static_cast<float>(state >> 8) / static_cast<float>(1 << 24);
    };
    for (int i = 0; i < 20000; ++i) {
        lab x = linear_to_lab({next(), next(), next()});
        lab y = linear_to_lab({next(), next(), next()});
        // Odd passes replace the second colour by one whose blue is between 0.5 and 0.51, where
        // the hue is barely defined.
        if (i % 2) {
            y = linear_to_lab({0.5f, 0.5f, 0.5f + 0.01f * next()});  // near grey
        }
        double exact = ciede2000(x, y);
        // The allowance grows with the difference: 0.002 near zero, 0.007 at 50.
        ASSERT_NEAR(ciede2000_float(x, y), exact, 2e-3 + 1e-4 * exact)
            << x.l << " " << x.a << " " << x.b << " / " << y.l << " " << y.a << " " << y.b;
    }
}

TEST(LinearToLab, MatchesTheLabOfTheSameSrgbColour) {
    for (rgb pixel : {rgb{0, 0, 0}, rgb{255, 255, 255}, rgb{200, 30, 90}, rgb{10, 120, 250}}) {
        lab from_srgb = rgb_to_lab(pixel);
        lab from_light = linear_to_lab({static_cast<float>(srgb_to_linear(pixel.r)),
                                        static_cast<float>(srgb_to_linear(pixel.g)),
                                        static_cast<float>(srgb_to_linear(pixel.b))});
        EXPECT_NEAR(from_light.l, from_srgb.l, 1e-3);
        EXPECT_NEAR(from_light.a, from_srgb.a, 1e-3);
        EXPECT_NEAR(from_light.b, from_srgb.b, 1e-3);
    }
    // Channels outside 0 to 1 are clamped: (1.5, -0.2, 1) becomes (1, 0, 1), the linear light of
    // the magenta below.
    lab clamped = linear_to_lab({1.5f, -0.2f, 1.0f});
    lab magenta = rgb_to_lab(rgb{255, 0, 255});
    EXPECT_NEAR(clamped.l, magenta.l, 1e-3);
}

TEST(RgbToLab, MapsWhiteBlackAndGreyToTheNeutralAxis) {
    lab white = rgb_to_lab(rgb{255, 255, 255});
    EXPECT_NEAR(white.l, 100.0, 0.01);
    EXPECT_NEAR(white.a, 0.0, 0.01);
    EXPECT_NEAR(white.b, 0.0, 0.01);
    lab black = rgb_to_lab(rgb{0, 0, 0});
    EXPECT_NEAR(black.l, 0.0, 0.01);
    // Level 119 is about 0.184 in linear light, which gives a lightness near 50.04.
    lab grey = rgb_to_lab(rgb{119, 119, 119});
    EXPECT_NEAR(grey.l, 50.0, 0.3);
    EXPECT_NEAR(grey.a, 0.0, 0.01);
    // Red lies far from the neutral axis, so it catches swapped channels or a wrong sign that the
    // greys cannot show.
    lab red = rgb_to_lab(rgb{255, 0, 0});
    EXPECT_NEAR(red.l, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.05);
    EXPECT_NEAR(red.b, 67.20, 0.05);
}

}  // namespace
}  // namespace zarnit
