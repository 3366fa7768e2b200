/*
 * Checks read_picture() format by format, then the size limits on their own. Each test writes
 * small files with the fixture writers into a temporary directory, reads them back and compares
 * size and pixels, or the exact text of the error thrown. PNG, GIF and BMP are compared exactly;
 * JPEG loses detail, so its colours mostly get a tolerance and its tests use flat areas. Tests
 * with a table of cases reuse one path, each case overwriting the file of the one before, and name
 * the case with SCOPED_TRACE.
 */
#include "picture/picture_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include "common/error.h"
#include "picture/picture_limits.h"
#include "support/picture_fixtures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::bmp_bytes;
using testing_support::bmp_fixture;
using testing_support::gif_fixture;
using testing_support::png_fixture;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;
using testing_support::write_test_gif;
using testing_support::write_test_jpeg;
using testing_support::write_test_png;

using pixels = std::vector<rgb>;

// Three columns, two rows: every decoder must keep the order of columns and rows.
const pixels six_colours = {{255, 0, 0},  {0, 255, 0},    {0, 0, 255},
                            {10, 20, 30}, {200, 100, 50}, {1, 2, 3}};

// Flattens the pixels to R, G, B bytes in the same order and without row padding, the layout that
// the PNG and JPEG fixtures are given here: two pixels become six bytes.
std::vector<std::uint8_t> rgb_bytes(const pixels& picture) {
    std::vector<std::uint8_t> bytes;
    for (rgb p : picture) {
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                   static_cast<std::uint8_t>(p.b)});
    }
    return bytes;
}

// The checks do not stop the test, so a wrong size still shows the pixel difference too, and later
// cases of a table still run.
void expect_picture(const rgb_image& picture, int width, int height, const pixels& expected) {
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.pixels, expected);
}

// Matches a callable that throws `error` with exactly this message. It needs a callable and not a
// result, hence the lambdas around the calls in the tests.
auto throws_message(const std::string& message) {
    return testing::ThrowsMessage<error>(testing::StrEq(message));
}

// Grey samples of fewer than 8 bits are stretched to the full range: the bits 0 and 1 at the top
// of 0x40 become 0 and 255. 16-bit samples are divided by 257, since 65535 / 255 = 257: 0x12FF is
// 4863 and gives 18.92, so 19, while 0x1280 is 4736 and gives 18.43, so 18. Keeping just the high
// byte would give 18 for both.
TEST(ReadPng, DecodesEveryAcceptedColourTypeToEightBitRgb) {
    scoped_temp_dir dir;
    struct png_case {
        const char* name;
        png_fixture png;
        pixels expected;
    };
    const std::vector<png_case> cases = {
        {"rgb", {3, 2, PNG_COLOR_TYPE_RGB, 8, rgb_bytes(six_colours), {}, {}, false}, six_colours},
        {"interlaced",
         {3, 2, PNG_COLOR_TYPE_RGB, 8, rgb_bytes(six_colours), {}, {}, true},
         six_colours},
        {"palette 8 bit",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}, {{9, 8, 7}, {6, 5, 4}, {3, 2, 1}}, {}, false},
         {{3, 2, 1}, {9, 8, 7}, {6, 5, 4}}},
        // 0b01'10'00'00: indices 1, 2, 0 packed from the high bits.
        {"palette 2 bit",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, {0x60}, {{9, 8, 7}, {6, 5, 4}, {3, 2, 1}}, {}, false},
         {{6, 5, 4}, {3, 2, 1}, {9, 8, 7}}},
        {"grey", {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77}, {}, {}, false}, {{0, 0, 0}, {77, 77, 77}}},
        {"grey 1 bit",
         {2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}, {}, {}, false},
         {{0, 0, 0}, {255, 255, 255}}},
        // 16-bit samples round to the nearest 8-bit value: 0x12FF -> 19, 0x1280 -> 18.
        {"grey 16 bit",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0xFF, 0xFF, 0xFF}, {}, {}, false},
         {{19, 19, 19}, {255, 255, 255}}},
        {"rgb 16 bit",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x80, 0x00, 0x00, 0xFF, 0xFF}, {}, {}, false},
         {{18, 0, 255}}},
    };
    for (const png_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("picture.png");
        write_test_png(path, c.png);
        expect_picture(read_picture(path), c.png.width, c.png.height, c.expected);
    }
}

// Alpha is refused for being there, not for its value: the first two cases hold a fully opaque
// pixel. The last two have no alpha channel and carry transparency in a tRNS chunk instead.
TEST(ReadPng, RefusesAlphaInAnyForm) {
    scoped_temp_dir dir;
    const std::vector<std::pair<const char*, png_fixture>> cases = {
        {"rgba", {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 255}, {}, {}, false}},
        {"grey alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {1, 255}, {}, {}, false}},
        {"palette tRNS", {1, 1, PNG_COLOR_TYPE_PALETTE, 8, {0}, {{1, 2, 3}}, {128}, false}},
        {"rgb tRNS", {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {0}, false}},
    };
    for (const auto& [name, png] : cases) {
        SCOPED_TRACE(name);
        std::string path = dir.file("alpha.png");
        write_test_png(path, png);
        EXPECT_THAT([&] { read_picture(path); }, throws_message(path + ": not supported"));
    }
}

// With a least size, a JPEG comes at the smallest DCT scale that still covers it both ways;
// the scaled sizes round up.
TEST(ReadJpeg, DecodesAtTheSmallestScaleThatCoversTheSizeAsked) {
    scoped_temp_dir dir;
    std::string path = dir.file("big.jpg");
    // 6000 pixels are the 100 x 60 of the picture.
    write_test_jpeg(path, 100, 60, 3, rgb_bytes(pixels(6000, {200, 100, 50})));
    struct scale_case {
        decode_size at_least;
        int width;
        int height;
    };
    // At 1/8 the picture is 12.5 x 7.5, rounded up to 13 x 8; at 1/4 it is 25 x 15 and at 1/2 it
    // is 50 x 30. Asking for 14 x 8 misses the 1/8 width by one and 13 x 9 its height, so both
    // move on to 1/4. 51 x 30 goes from 1/2 straight to the whole picture. A size beyond the
    // file's own gives the whole picture, never an enlarged one, and 0 x 0 asks for no reduction.
    const scale_case cases[] = {
        {{0, 0}, 100, 60}, {{1, 1}, 13, 8},    {{13, 8}, 13, 8},    {{14, 8}, 25, 15},
        {{13, 9}, 25, 15}, {{50, 30}, 50, 30}, {{51, 30}, 100, 60}, {{200, 200}, 100, 60},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.at_least.width) + "x" + std::to_string(c.at_least.height));
        rgb_image picture = read_picture(path, c.at_least);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_NEAR(picture.at(c.width / 2, c.height / 2).r, 200, 3);
    }
}

// Six flat blocks of 16 x 16 pixels, in the order of six_colours: whole and at 1/8, every
// block's colour comes where it was, so that rows and columns keep their places.
TEST(ReadJpeg, KeepsTheOrderOfRowsAndColumnsAtEveryScale) {
    scoped_temp_dir dir;
    std::string path = dir.file("blocks.jpg");
    // A multiple of 8, the side of a JPEG block, so each flat area fills whole blocks and has no
    // colour edge inside one. At 1/8 an area is still 2 x 2 pixels.
    constexpr int block = 16;
    pixels picture;
    for (int y = 0; y < 2 * block; ++y) {
        for (int x = 0; x < 3 * block; ++x) {
            // Integer division finds the area: x = 20, y = 17 gives 1 * 3 + 1 = 4, the fifth
            // colour.
            picture.push_back(six_colours[(y / block) * 3 + x / block]);
        }
    }
    write_test_jpeg(path, 3 * block, 2 * block, 3, rgb_bytes(picture));
    for (int scale : {1, 8}) {
        SCOPED_TRACE("1/" + std::to_string(scale));
        int size = block / scale;
        // Asks for exactly the scaled size, 6 x 4 at 1/8, so the smallest scale that covers it is
        // the one under test.
        rgb_image read = read_picture(path, decode_size{3 * size, 2 * size});
        ASSERT_EQ(read.width, 3 * size);
        ASSERT_EQ(read.height, 2 * size);
        for (int i = 0; i < 6; ++i) {
            // Samples near the middle of area i, away from its neighbours: area 4 at 1/8 is read
            // at (3, 3).
            rgb p = read.at((i % 3) * size + size / 2, (i / 3) * size + size / 2);
            rgb want = six_colours[i];
            // The tolerance allows for compression and still tells the areas apart: even the two
            // dark colours, (10, 20, 30) and (1, 2, 3), differ by 18 in green and 27 in blue.
            EXPECT_NEAR(p.r, want.r, 12) << "block " << i;
            EXPECT_NEAR(p.g, want.g, 12) << "block " << i;
            EXPECT_NEAR(p.b, want.b, 12) << "block " << i;
        }
    }
}

// A flat picture survives JPEG compression at quality 100 within a step or two.
TEST(ReadJpeg, DecodesRgbAndGreyToRgb) {
    scoped_temp_dir dir;
    std::string path = dir.file("flat.jpg");
    write_test_jpeg(path, 16, 16, 3, rgb_bytes(pixels(256, {200, 100, 50})));
    rgb_image colour = read_picture(path);
    ASSERT_EQ(colour.width, 16);
    ASSERT_EQ(colour.height, 16);
    for (rgb p : colour.pixels) {
        EXPECT_NEAR(p.r, 200, 2);
        EXPECT_NEAR(p.g, 100, 2);
        EXPECT_NEAR(p.b, 50, 2);
    }

    // 9 x 3 does not fill whole 8 x 8 blocks, so the decoder must also drop the padding at the
    // right and bottom edges.
    write_test_jpeg(path, 9, 3, 1, std::vector<std::uint8_t>(27, 77));
    rgb_image grey = read_picture(path);
    ASSERT_EQ(grey.width, 9);
    ASSERT_EQ(grey.height, 3);
    for (rgb p : grey.pixels) {
        EXPECT_NEAR(p.r, 77, 1);
        // The single grey component is copied to all three channels, so they must agree exactly,
        // however much the value itself was changed by compression.
        EXPECT_EQ(p.g, p.r);
        EXPECT_EQ(p.b, p.r);
    }
}

TEST(ReadJpeg, RefusesCmyk) {
    scoped_temp_dir dir;
    std::string path = dir.file("cmyk.jpg");
    // Four components per pixel make the fixture write the CMYK file.
    write_test_jpeg(path, 8, 8, 4, std::vector<std::uint8_t>(8 * 8 * 4, 100));
    EXPECT_THAT([&] { read_picture(path); }, throws_message(path + ": not supported"));
}

TEST(ReadGif, ExpandsTheFirstFrameThroughItsColourTable) {
    scoped_temp_dir dir;
    const pixels palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Nine rows, so that every interlace pass holds at least one row.
    std::vector<std::uint8_t> indices;
    pixels expected;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 2; ++x) {
            // Each row starts one colour further on than the row above, so interlaced rows left in
            // their stored order (0, 8, 4, 2, 6, 1, 3, 5, 7) would not match.
            indices.push_back(static_cast<std::uint8_t>((x + y) % 4));
            expected.push_back(palette[(x + y) % 4]);
        }
    }
    struct gif_case {
        const char* name;
        bool interlaced;
        bool local_palette;
        int transparent_index;
    };
    // All cases share one expected picture: interlacing, the place of the table and a transparent
    // index must not change the result.
    for (gif_case c :
         {gif_case{"global table", false, false, -1}, gif_case{"interlaced", true, false, -1},
          gif_case{"local table", false, true, -1},
          // Transparency is not alpha: the pixel keeps its table colour.
          gif_case{"transparent index", false, false, 1}}) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("picture.gif");
        write_test_gif(
            path, {2, 9, palette, indices, c.interlaced, c.local_palette, c.transparent_index});
        expect_picture(read_picture(path), 2, 9, expected);
    }
}

TEST(ReadGif, ShowsIndicesPastTheColourTableBlack) {
    scoped_temp_dir dir;
    std::string path = dir.file("short_table.gif");
    write_test_gif(path,
                   {4, 1, {{10, 10, 10}, {20, 20, 20}, {30, 30, 30}, {40, 40, 40}}, {0, 1, 2, 3}});
    // Cut the global table from four entries to two; the pixel data still holds 2 and 3.
    std::vector<std::uint8_t> bytes = testing_support::file_bytes(path);
    // Makes sure of the fixture's layout before bytes are cut by offset: bit 7 says that a global
    // table is present, and the low three bits n give its size as 2^(n+1), so 1 means four
    // entries.
    ASSERT_EQ(bytes[10] & 0x87, 0x81);
    // Clearing the low three bits declares two entries.
    bytes[10] &= 0xF8;
    // The header and screen descriptor take 13 bytes and the two entries kept take 6, so bytes 19
    // to 24 hold the last two. They must go, or the decoder would take them for the next block.
    bytes.erase(bytes.begin() + 13 + 6, bytes.begin() + 13 + 12);
    write_bytes(path, bytes);
    expect_picture(read_picture(path), 4, 1, {{10, 10, 10}, {20, 20, 20}, {0, 0, 0}, {0, 0, 0}});
}

// Packed indices are read from the high bits: 0x20 0x10 holds the 4-bit indices 2, 0, 1, and 0xA0
// starts with the bits 1, 0, 1. Rows are padded to four bytes, hence the trailing zeros. In the
// bit field case the pixel 0xFFFF fills all three masks, and each full 5- or 6-bit field must
// widen to 255.
TEST(ReadBmp, DecodesPaletteAndTrueColourLayouts) {
    scoped_temp_dir dir;
    const pixels palette = {{9, 8, 7}, {6, 5, 4}, {3, 2, 1}};
    struct bmp_case {
        const char* name;
        bmp_fixture bmp;
        pixels expected;
    };
    // clang-format off
    const std::vector<bmp_case> cases = {
        // Stored bottom row first, B G R, each row padded to 12 bytes.
        {"24 bit bottom up", {3, 2, 24, 0, 40, {}, {}, {
             10, 20, 30,  200, 100, 50,  3, 2, 1,  0, 0, 0,
             0, 0, 255,   0, 255, 0,     255, 0, 0, 0, 0, 0}},
         {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {30, 20, 10}, {50, 100, 200}, {1, 2, 3}}},
        {"24 bit top down", {1, -2, 24, 0, 40, {}, {}, {3, 2, 1, 0,  6, 5, 4, 0}},
         {{1, 2, 3}, {4, 5, 6}}},
        // A BI_RGB 32-bit file has no alpha: its fourth byte is unused.
        {"32 bit", {2, 1, 32, 0, 40, {}, {}, {3, 2, 1, 0,  6, 5, 4, 0}}, {{1, 2, 3}, {4, 5, 6}}},
        {"8 bit palette", {3, 1, 8, 0, 40, palette, {}, {2, 0, 1, 0}},
         {{3, 2, 1}, {9, 8, 7}, {6, 5, 4}}},
        {"4 bit palette", {3, 1, 4, 0, 40, palette, {}, {0x20, 0x10, 0, 0}},
         {{3, 2, 1}, {9, 8, 7}, {6, 5, 4}}},
        {"1 bit palette", {3, 1, 1, 0, 40, palette, {}, {0xA0, 0, 0, 0}},
         {{6, 5, 4}, {9, 8, 7}, {6, 5, 4}}},
        // Indices 3 and 255 lie past the three palette entries.
        {"8 bit index past palette", {3, 1, 8, 0, 40, palette, {}, {3, 1, 255, 0}},
         {{0, 0, 0}, {6, 5, 4}, {0, 0, 0}}},
        {"16 bit bit fields", {1, 1, 16, 3, 40, {}, {0xF800, 0x07E0, 0x001F}, {0xFF, 0xFF, 0, 0}},
         {{255, 255, 255}}},
    };
    // clang-format on
    for (const bmp_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file("picture.bmp");
        write_bytes(path, bmp_bytes(c.bmp));
        // A negative height only gives the row order; the picture read must report it as positive.
        expect_picture(read_picture(path), c.bmp.width, std::abs(c.bmp.height), c.expected);
    }
}

TEST(ReadBmp, RefusesAlphaMask) {
    scoped_temp_dir dir;
    std::string path = dir.file("alpha.bmp");
    // The fourth mask is the alpha mask, which the 108-byte header has room for. Unlike the spare
    // byte of a plain 32-bit file, it declares real alpha, so the file is refused.
    write_bytes(
        path,
        bmp_bytes({1, 1, 32, 3, 108, {}, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {1, 2, 3, 4}}));
    EXPECT_THAT([&] { read_picture(path); }, throws_message(path + ": not supported"));
}

// The content decides the format; the name's suffix plays no part.
TEST(ReadPicture, IgnoresTheFileNameSuffix) {
    scoped_temp_dir dir;
    // Each suffix belongs to another format than the content, so a reader that went by the name
    // would pick the wrong decoder; no_suffix gives it no name to go by.
    write_test_png(dir.file("png.jpg"), {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, false});
    write_test_jpeg(dir.file("jpeg.gif"), 8, 8, 1, std::vector<std::uint8_t>(64, 0));
    write_test_gif(dir.file("gif.bmp"), {1, 1, {{4, 5, 6}, {0, 0, 0}}, {0}});
    write_bytes(dir.file("bmp.png"), bmp_bytes({1, 1, 24, 0, 40, {}, {}, {9, 8, 7, 0}}));
    write_test_png(dir.file("no_suffix"), {1, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, false});
    EXPECT_EQ(read_picture(dir.file("png.jpg")).pixels, pixels({{1, 2, 3}}));
    EXPECT_EQ(read_picture(dir.file("jpeg.gif")).pixels, pixels(64, {0, 0, 0}));
    EXPECT_EQ(read_picture(dir.file("gif.bmp")).pixels, pixels({{4, 5, 6}}));
    EXPECT_EQ(read_picture(dir.file("bmp.png")).pixels, pixels({{7, 8, 9}}));
    EXPECT_EQ(read_picture(dir.file("no_suffix")).pixels, pixels({{1, 2, 3}}));
}

TEST(CheckPictureSize, AcceptsUpToTheLimits) {
    EXPECT_NO_THROW(check_picture_size("p", 1, 1));
    EXPECT_NO_THROW(check_picture_size("p", max_picture_side, 1));
    // The largest picture allowed at full width, 16384 x 4096, which is exactly 67108864 pixels.
    EXPECT_NO_THROW(
        check_picture_size("p", max_picture_side, max_picture_pixels / max_picture_side));
    const std::string limit = " pixels; at most 16384 a side and 67108864 in all)";
    EXPECT_THAT([] { check_picture_size("p", 16385, 1); },
                throws_message("p: picture too large (16385 x 1" + limit));
    EXPECT_THAT([] { check_picture_size("p", 1, 16385); },
                throws_message("p: picture too large (1 x 16385" + limit));
    // Both sides are well within their limit, but the product, 67117056, is 8192 too many, so the
    // pixel count alone must refuse it.
    EXPECT_THAT([] { check_picture_size("p", 8193, 8192); },
                throws_message("p: picture too large (8193 x 8192" + limit));
    EXPECT_THAT([] { check_picture_size("p", 0, 5); },
                throws_message("p: picture has no pixels (0 x 5)"));
}

}  // namespace
}  // namespace zarnit
