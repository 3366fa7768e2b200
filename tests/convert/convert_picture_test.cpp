/*
 * Converts small pictures typed as rows of hex digits, one digit per pixel, and checks the
 * resulting C64 bytes. convert() builds the image, runs convert_picture and gathers the lines it
 * reports; suffixes() hands the picture on to raw_files to see which data files it yields, and in
 * what order.
 */
#include "convert/convert_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "formats/raw_files.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::image_from_rows;
using bytes = std::vector<std::uint8_t>;

struct conversion {
    c64_picture picture;
    std::string printed;
};

// Reported lines are joined as they come, without a separator, so expected texts contain the
// newlines themselves.
conversion convert(const conversion_options& options, const std::vector<std::string>& rows) {
    indexed_image image = image_from_rows(rows);
    conversion result;
    result.picture =
        convert_picture(options, image, [&](const std::string& line) { result.printed += line; });
    return result;
}

std::vector<std::string> suffixes(const c64_picture& picture) {
    std::vector<std::string> names;
    for (const raw_file& file : raw_files(picture)) {
        names.push_back(file.suffix);
    }
    return names;
}

TEST(ConvertPicture, MulticolorHoldsTheEncodedCellsAndTheBackground) {
    conversion_options options;
    options.mode = display_mode::multicolor;
    options.custom_height = 8;
    // The four-colour cells {0, 3, 7, 12} and {0, 1, 2, 4} share only 0.
    conversion done = convert(options, std::vector<std::string>(8, "00cc773300112244"));
    const c64_picture& picture = done.picture;
    EXPECT_EQ(done.printed, "custom char height: 8\nbgcolor: 0\n");
    EXPECT_EQ(picture.mode, display_mode::multicolor);
    EXPECT_EQ(picture.columns, 2);
    EXPECT_EQ(picture.rows, 1);
    EXPECT_EQ(picture.frames[0].background, 0);
    // Each bit pair picks a colour: 00 the background, 01 the screen byte's high half, 10 its low
    // half, 11 colour RAM. The first cell's 0, 12, 7, 3 become 00 01 10 11, or 0x1B, with screen
    // 0xC7 and colour RAM 3. The second cell's 0, 1, 2, 4 become 00 11 10 01, or 0x39, with 0x42
    // and 1.
    bytes bitmap(16, 0x39);
    std::fill_n(bitmap.begin(), 8, 0x1B);
    EXPECT_EQ(picture.frames[0].bitmap, bitmap);
    EXPECT_EQ(picture.frames[0].screen, (bytes{0xC7, 0x42}));
    EXPECT_EQ(picture.color_ram, (bytes{3, 1}));
    EXPECT_EQ(suffixes(picture), (std::vector<std::string>{".bin", "-c.bin", "-v.bin"}));
}

TEST(ConvertPicture, MciHoldsBothFramesAndTheSharedColorRam) {
    conversion_options options;
    options.mode = display_mode::multicolor;
    options.interlace = true;
    options.bg_color = 0;
    conversion done = convert(options, std::vector<std::string>(8, "0057327900000000"));
    const c64_picture& picture = done.picture;
    EXPECT_EQ(done.printed, "");
    EXPECT_TRUE(picture.interlace);
    // The frames take alternate pixels: 0, 5, 3, 7 and 0, 7, 2, 9. Both show 7, which goes to the
    // shared colour RAM, leaving 3 and 5 for one screen and 9 and 2 for the other. The second cell
    // is all background and leaves its entry at 255.
    EXPECT_EQ(picture.color_ram, (bytes{7, 255}));
    EXPECT_EQ(picture.frames[0].screen, (bytes{0x35, 0x00}));
    EXPECT_EQ(picture.frames[1].screen, (bytes{0x92, 0x00}));
    EXPECT_EQ(picture.frames[1].background, 0);
    EXPECT_EQ(suffixes(picture),
              (std::vector<std::string>{"1.bin", "1-v.bin", "2.bin", "2-v.bin", "-c.bin"}));
}

TEST(ConvertPicture, UniqueHiresCellsKeepTheirMap) {
    conversion_options options;
    options.unique_chars = true;
    conversion done = convert(options, std::vector<std::string>(8, "555555557777777755555555"));
    // The unique cells are stored with colour 7 first, so the picture's 5, 7, 5 maps to entries 1,
    // 0, 1.
    EXPECT_EQ(done.picture.char_map, (bytes{1, 0, 1}));
    EXPECT_EQ(done.picture.frames[0].screen, (bytes{7, 5}));
    EXPECT_EQ(done.picture.frames[0].background, no_color);
    EXPECT_EQ(suffixes(done.picture), (std::vector<std::string>{".bin", "-v.bin", "_map.bin"}));
}

TEST(ConvertPicture, OverlaysPutTheirSpritesAndSwapCodeIntoThePicture) {
    conversion_options options;
    options.sprite_overlays = true;
    conversion done = convert(options, std::vector<std::string>(8, "0123000000000000"));
    EXPECT_EQ(done.picture.overlay_sprites.size() % 64, 0u);
    // An empty vector would pass the multiple-of-64 check above, so this is tested as well.
    EXPECT_FALSE(done.picture.overlay_sprites.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(done.picture.swap_code.rfind("swap_", 0), 0u);
    EXPECT_EQ(suffixes(done.picture)[0], "-sprites.bin");
    EXPECT_EQ(suffixes(done.picture)[1], "-swap.a");
}

}  // namespace
}  // namespace zarnit
