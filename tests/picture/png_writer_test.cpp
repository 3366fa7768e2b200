/*
 * Writes pictures with a known number of colours, reads them back to show that no pixel changed,
 * and checks that the encoder picks a palette as long as the colours fit in one.
 */
#include "picture/png_writer.h"

#include <gtest/gtest.h>

#include "picture/picture_reader.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::scoped_temp_dir;

// A picture of `colors` distinct colours, each pixel's own where there are enough pixels.
rgb_image picture_of(int colors) {
    rgb_image picture{20, 16, std::vector<rgb>(20 * 16)};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // There are 320 pixels, enough for all 257 colours of the largest case. Colour 256 becomes
        // (0, 1, 100), distinct from colour 0, (0, 0, 100).
        int c = static_cast<int>(i) % colors;
        picture.pixels[i] = rgb{static_cast<std::uint8_t>(c & 255),
                                static_cast<std::uint8_t>(c >> 8), 100};
    }
    return picture;
}

struct png_case {
    const char* name;
    int colors;
    // 3 is a palette, 2 plain RGB.
    int color_type;  ///< as the PNG header holds it
};

class WritePng : public testing::TestWithParam<png_case> {};

TEST_P(WritePng, KeepsEveryPixelWithAPaletteWhereItHoldsTheColours) {
    scoped_temp_dir dir;
    rgb_image picture = picture_of(GetParam().colors);
    write_png(dir.file("out.png"), picture);
    rgb_image read = read_picture(dir.file("out.png"));
    EXPECT_EQ(read.width, picture.width);
    EXPECT_EQ(read.height, picture.height);
    EXPECT_EQ(read.pixels, picture.pixels);
    std::vector<std::uint8_t> bytes = encode_png(picture);
    ASSERT_GT(bytes.size(), 26u);
    // The signature, chunk length, chunk type, width, height and bit depth take 8 + 4 + 4 + 4 + 4
    // + 1 = 25 bytes.
    EXPECT_EQ(bytes[25], GetParam().color_type);  // IHDR's colour type
}

INSTANTIATE_TEST_SUITE_P(Colours, WritePng,
                         testing::Values(png_case{"One", 1, 3}, png_case{"Sixteen", 16, 3},
                                         png_case{"AsManyAsAPaletteHolds", 256, 3},
                                         png_case{"OneMore", 257, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
