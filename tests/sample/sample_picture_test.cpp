// The bundled sample picture, which README's first command converts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "color/palette.h"
#include "common/c64.h"
#include "picture/picture_reader.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

const std::string sample_path = ZARNIT_SAMPLE_PICTURE;

// Packs the pixel as 0xRRGGBB, the form that get_c64_color is compared in: red $12, green $34 and
// blue $56 give 0x123456.
std::uint32_t packed(rgb pixel) {
    return static_cast<std::uint32_t>(pixel.r << 16 | pixel.g << 8 | pixel.b);
}

TEST(SamplePicture, IsAFullScreenOfPaletteColoursWithTwoPerCell) {
    rgb_image picture = read_picture(sample_path);
    // The size is asserted first, because the loops below read every pixel of a full screen.
    ASSERT_EQ(picture.width, screen_width);
    ASSERT_EQ(picture.height, screen_height);
    for (int top = 0; top < screen_height; top += char_height) {
        for (int left = 0; left < screen_width; left += char_width) {
            std::set<std::uint32_t> colors;
            for (int y = top; y < top + char_height; ++y) {
                for (int x = left; x < left + char_width; ++x) {
                    std::uint32_t color = packed(picture.at(x, y));
                    // The closest palette colour must be the pixel's own colour, so a pixel that
                    // is off by one in a single channel already fails.
                    ASSERT_EQ(get_c64_color(find_closest_color(picture.at(x, y))), color)
                        << "pixel " << x << "," << y << " is no palette colour";
                    colors.insert(color);
                }
            }
            // Two colours are what a hires cell of 8 x 8 pixels can show.
            EXPECT_LE(colors.size(), 2u) << "cell at " << left << "," << top;
        }
    }
}

TEST(SamplePicture, Converts) {
    testing_support::scoped_temp_dir dir;
    std::filesystem::copy_file(sample_path, dir.file("sample.png"));
    // Runs on a copy in a temporary directory, so that whatever the conversion writes stays out of
    // the source tree.
    testing_support::run_result result =
        testing_support::run_zarnit({"sample.png"}, dir.path().string());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_EQ(result.err, "");
}

}  // namespace
}  // namespace zarnit
