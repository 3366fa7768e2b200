/*
 * Checks the mixing of two sRGB colours by averaging their light, channel by channel. Black and
 * white average to 0.5 in linear light, which encodes to about 187.5 and rounds to 188, not to the
 * 127.5 of the plain mean.
 */
#include "color/light_mix.h"

#include <gtest/gtest.h>

namespace {

using zarnit::mix_in_linear_light;
using zarnit::rgb;

TEST(MixInLinearLight, BlackAndWhiteLookLighterThanTheirNumericMean) {
    EXPECT_EQ(mix_in_linear_light({0, 0, 0}, {255, 255, 255}), (rgb{188, 188, 188}));
}

TEST(MixInLinearLight, EqualColoursStayAndOrderDoesNotMatter) {
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
    // loop.
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        auto v = static_cast<std::uint8_t>(value);
        EXPECT_EQ(mix_in_linear_light({v, v, v}, {v, v, v}), (rgb{v, v, v}));
        EXPECT_EQ(mix_in_linear_light({v, 0, 255}, {0, v, 17}),
                  mix_in_linear_light({0, v, 17}, {v, 0, 255}));
    }
}

TEST(MixInLinearLight, ChannelsMixSeparately) {
    EXPECT_EQ(mix_in_linear_light({255, 0, 0}, {0, 0, 255}), (rgb{188, 0, 188}));
}

}  // namespace
