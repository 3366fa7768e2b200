#include "fit/plan/cell_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace zarnit {
namespace {

// A 4 x 4 picture of assorted colours, so that each quarter has a mean of its own.
fit_target assorted_target() {
    rgb_image picture{4, 4, std::vector<rgb>(16)};
    for (int i = 0; i < 16; ++i) {
        picture.pixels[i] =
            rgb{static_cast<std::uint8_t>(37 * i + 11), static_cast<std::uint8_t>(201 - 13 * i),
                static_cast<std::uint8_t>(89 * i % 256)};
    }
    return make_target(picture);
}

color_subset pair_of(int first, int second) {
    color_subset set;
    set.add(first);
    set.add(second);
    return set;
}

TEST(SubsetCost, DoesNotDependOnTheOrderOfTheColours) {
    // Sets that hold the same colours must cost exactly the same, or the choice among sets
    // would hang on the order in which their colours were listed.
    fit_target target = assorted_target();
    for (int a = 0; a < 16; ++a) {
        for (int b = a + 1; b < 16; ++b) {
            // Fresh groups, so that neither order finds the other's distances remembered.
            pixel_group forward = make_group(target, pixel_rect{0, 0, 4, 4});
            pixel_group backward = make_group(target, pixel_rect{0, 0, 4, 4});
            EXPECT_EQ(subset_cost(target, forward, pair_of(a, b), 1.5f),
                      subset_cost(target, backward, pair_of(b, a), 1.5f))
                << "colours " << a << " and " << b;
        }
    }
}

struct walk_case {
    const char* name;
    std::vector<int> fixed;
    int extra;
    std::vector<int> candidates;
    float mix_weight;
};

void PrintTo(const walk_case& c, std::ostream* os) {
    *os << c.name;
}

// The ways planning asks for costs: hires (nothing fixed, two more), multicolor, FLI rows and
// the interlaced frames (the background and three more), the sprite blocks (three shared
// colours and one more), and fewer candidates than the set has room for.
const walk_case walk_cases[] = {
    {"Hires", {}, 2, {6, 14, 3, 1, 0, 11, 12}, 4.0f},
    {"Multicolor", {0}, 3, {6, 14, 3, 1, 11, 12, 15}, 0.5f},
    {"MulticolorNoMixing", {9}, 3, {6, 14, 3, 1, 11, 12, 15}, 0.0f},
    {"SpriteBlocks", {15, 6, 2}, 1, {0, 1, 14, 3, 11}, 0.5f},
    {"FewCandidates", {5}, 3, {12, 7}, 0.5f},
    {"NoCandidates", {5, 8}, 2, {}, 0.5f},
};

class ExtensionCosts : public testing::TestWithParam<walk_case> {};

color_subset fixed_of(const walk_case& c) {
    color_subset fixed;
    for (int color : c.fixed) {
        fixed.add(color);
    }
    return fixed;
}

TEST_P(ExtensionCosts, AreTheCostsOfTheSetsThemselves) {
    // Each set's cost, worked out together with the sets that share its colours, is exactly
    // the cost of that set alone: choices and their ties hang on it.
    const walk_case& c = GetParam();
    fit_target target = assorted_target();
    pixel_group group = make_group(target, pixel_rect{0, 0, 4, 4});
    color_subset fixed = fixed_of(c);
    int count = static_cast<int>(c.candidates.size());
    std::vector<float> costs;
    extension_costs(target, group, fixed, c.extra, c.candidates, c.mix_weight, costs);
    std::vector<float> every_size;
    extension_costs_up_to(target, group, fixed, c.extra, c.candidates, c.mix_weight, every_size);
    for (int size = 0; size <= std::min(c.extra, count); ++size) {
        for_each_pick(count, size, [&](unsigned picked) {
            color_subset set = extended(fixed, c.candidates, picked);
            if (set.count == 0) {
                return;
            }
            float alone = subset_cost(target, group, set, c.mix_weight);
            if (size == std::min(c.extra, count)) {
                EXPECT_EQ(costs[picked], alone) << "set " << picked;
            }
            EXPECT_EQ(every_size[picked], alone) << "set " << picked << " of every size";
        });
    }
}

TEST_P(ExtensionCosts, TheBestExtensionIsTheFirstOfTheLowestCost) {
    const walk_case& c = GetParam();
    fit_target target = assorted_target();
    pixel_group group = make_group(target, pixel_rect{0, 0, 4, 4});
    color_subset fixed = fixed_of(c);
    subset_choice expected{color_subset{}, std::numeric_limits<float>::max()};
    for (const color_subset& set : extensions(fixed, c.extra, c.candidates)) {
        float cost = subset_cost(target, group, set, c.mix_weight);
        if (cost < expected.cost) {
            expected = subset_choice{set, cost};
        }
    }
    subset_choice best = best_extension(target, group, fixed, c.extra, c.candidates, c.mix_weight);
    EXPECT_EQ(best.cost, expected.cost);
    ASSERT_EQ(best.set.count, expected.set.count);
    for (int i = 0; i < best.set.count; ++i) {
        EXPECT_EQ(best.set.colors[i], expected.set.colors[i]) << "colour " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, ExtensionCosts, testing::ValuesIn(walk_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
