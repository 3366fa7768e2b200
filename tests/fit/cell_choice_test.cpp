#include "fit/cell_choice.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zarnit
