#include "color/structural_similarity.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zarnit {
namespace {

rgb_image grey_picture(int width, int height, std::uint8_t level) {
    return rgb_image{
        width, height,
        std::vector<rgb>(static_cast<std::size_t>(width) * height, rgb{level, level, level})};
}

// Flat pictures have no structure: only the luminance term is left, which the usual
// constants make exact.
TEST(StructuralSimilarity, FlatPicturesCompareByLuminanceAlone) {
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    double expected = (2.0 * 100 * 150 + c1) / (100.0 * 100 + 150.0 * 150 + c1);
    EXPECT_NEAR(structural_similarity(grey_picture(20, 16, 100), grey_picture(20, 16, 150)),
                expected, 1e-9);
    EXPECT_DOUBLE_EQ(structural_similarity(grey_picture(20, 16, 90), grey_picture(20, 16, 90)),
                     1.0);
}

// Noise that keeps the mean is what the measure exists for: it scores far below a plain
// shift of the same mean size, and columns left of `first_column` do not count.
TEST(StructuralSimilarity, PenalisesNoiseMoreThanAShiftAndSkipsLeftColumns) {
    rgb_image flat = grey_picture(40, 20, 120);
    rgb_image shifted = grey_picture(40, 20, 140);
    rgb_image noisy = flat;
    for (int y = 0; y < noisy.height; ++y) {
        for (int x = 0; x < noisy.width; ++x) {
            std::uint8_t v = (x + y) % 2 ? 140 : 100;
            noisy.pixels[static_cast<std::size_t>(y) * noisy.width + x] = rgb{v, v, v};
        }
    }
    double after_shift = structural_similarity(flat, shifted);
    double after_noise = structural_similarity(flat, noisy);
    EXPECT_GT(after_shift, 0.95);
    EXPECT_LT(after_noise, 0.5);

    rgb_image left_noise = flat;
    for (int y = 0; y < flat.height; ++y) {
        for (int x = 0; x < 24; ++x) {
            left_noise.pixels[static_cast<std::size_t>(y) * flat.width + x] = noisy.at(x, y);
        }
    }
    EXPECT_DOUBLE_EQ(structural_similarity(flat, left_noise, 24), 1.0);
    EXPECT_LT(structural_similarity(flat, left_noise), 1.0);
}

}  // namespace
}  // namespace zarnit
