#include "picture/width_halving.h"

#include <gtest/gtest.h>

#include "support/picture_fixtures.h"

namespace zarnit {
namespace {

std::uint8_t channel(int value) {
    return static_cast<std::uint8_t>(value);
}

rgb_image picture_of(int width, int height, rgb (*pixel)(int x, int y)) {
    rgb_image picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, pixel(x, y));
        }
    }
    return picture;
}

TEST(HalveWidth, EvenWidthAveragesPairsDroppingTheFraction) {
    rgb_image halved = halve_width(picture_of(48, 2, [](int x, int y) {
        return x % 2 == 0 ? rgb{10, 0, channel(255 - y)} : rgb{13, 1, channel(254 - y)};
    }));
    ASSERT_EQ(halved.width, 24);
    ASSERT_EQ(halved.height, 2);
    for (int x = 0; x < 24; ++x) {
        EXPECT_EQ(halved.at(x, 0), (rgb{11, 0, 254})) << "x = " << x;
        EXPECT_EQ(halved.at(x, 1), (rgb{11, 0, 253})) << "x = " << x;
    }
}

// Column x of the old picture has red 5 x, so a window's mean tells which columns it took;
// blue 2 in column 1 only shows the division dropping the fraction (2 / 3 = 0).
TEST(HalveWidth, OddWidthTakesOverlappingWindowsOfThreeColumns) {
    rgb_image halved = halve_width(picture_of(49, 1, [](int x, int) {
        return rgb{channel(5 * x), 1, channel(x == 1 ? 2 : 0)};
    }));
    ASSERT_EQ(halved.width, 24);
    ASSERT_EQ(halved.height, 1);
    EXPECT_EQ(halved.at(0, 0), (rgb{5, 1, 0}));     // columns 0-2
    EXPECT_EQ(halved.at(1, 0), (rgb{15, 1, 0}));    // columns 2-4
    EXPECT_EQ(halved.at(12, 0), (rgb{125, 1, 0}));  // columns 24-26
    EXPECT_EQ(halved.at(23, 0), (rgb{235, 1, 0}));  // columns 46-48
}

TEST(HalveWidth, NarrowPictures) {
    // Width 3 gives one pixel from all three columns; 1 + 1 + 2 = 4, / 3 = 1.
    rgb_image three = halve_width(picture_of(3, 1, [](int x, int) {
        return rgb{channel(x == 2 ? 2 : 1), 0, 0};
    }));
    ASSERT_EQ(three.width, 1);
    EXPECT_EQ(three.at(0, 0), (rgb{1, 0, 0}));
    // Width 5: the windows 0-2 and 2-4 share column 2.
    rgb_image five = halve_width(picture_of(5, 1, [](int x, int) {
        return rgb{channel(x == 2 ? 30 : 0), 0, 0};
    }));
    ASSERT_EQ(five.width, 2);
    EXPECT_EQ(five.at(0, 0), (rgb{10, 0, 0}));
    EXPECT_EQ(five.at(1, 0), (rgb{10, 0, 0}));
    rgb_image one = halve_width(picture_of(1, 4, [](int, int) { return rgb{}; }));
    EXPECT_EQ(one.width, 0);
    EXPECT_EQ(one.height, 4);
    EXPECT_TRUE(one.pixels.empty());
}

}  // namespace
}  // namespace zarnit
