/*
 * Checks how a sprite takes pixels of its colour from a picture, moves up and packs its bits.
 * Pixels sit in a 24-wide row-major array, one byte each, so column c of row r is at c + 24 * r.
 * The picture tests run in order: init_from fills that array, then remove_from clears the taken
 * pixels in the picture. The other tests set pixels by hand, so they need no picture.
 */
#include "overlays/sprite.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zarnit::Spriteoverlays {
namespace {

using testing_support::image_from_rows;

std::vector<std::uint8_t> dumped(const sprite& shape) {
    std::vector<std::uint8_t> block;
    shape.dump(block);
    return block;
}

// 16 x 16: cell (0, 0) holds colours 0, 1, 2; cell (8, 0) only 0 and 2; cell (0, 8) only
// 0 and 2; cell (8, 8) 0, 2 and 3.
indexed_image overlay_picture() {
    return image_from_rows({
        "1200000022000000",
        "0200000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000200000000",
        "0200000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000000",
        "0000000000000322",
        "0000000000000002",
    });
}

TEST(Sprite, InitFromTakesItsColourInProblemCellsInsideThePicture) {
    indexed_image image = overlay_picture();
    sprite shape(1, 0, 2);
    shape.init_from(image);
    // Box columns 1 to 24 and rows 0 to 20, clipped to the 16 x 16 picture.
    EXPECT_EQ(shape.pixels[0 + 24 * 0], 1);    // (1, 0)
    EXPECT_EQ(shape.pixels[0 + 24 * 1], 1);    // (1, 1)
    EXPECT_EQ(shape.pixels[6 + 24 * 7], 1);    // (7, 7)
    EXPECT_EQ(shape.pixels[7 + 24 * 0], 0);    // (8, 0): cell with two colours
    EXPECT_EQ(shape.pixels[0 + 24 * 8], 0);    // (1, 8): cell with two colours
    EXPECT_EQ(shape.pixels[13 + 24 * 14], 1);  // (14, 14)
    EXPECT_EQ(shape.pixels[14 + 24 * 15], 1);  // (15, 15)
    int taken = 0;
    for (std::uint8_t p : shape.pixels) {
        taken += p;
    }
    // The sixth pixel is (15, 14), which has no check of its own above.
    EXPECT_EQ(taken, 6);
    // The last used row is 15, and the height counts rows from the top of the box: 15 + 1.
    EXPECT_EQ(shape.height(), 16);

    shape.remove_from(image);
    EXPECT_EQ(image.at(1, 0), no_color);
    EXPECT_EQ(image.at(15, 15), no_color);
    // Inside the box but never taken, so it must survive; (0, 0) lies left of the box.
    EXPECT_EQ(image.at(8, 0), 2);
    EXPECT_EQ(image.at(0, 0), 1);
}

TEST(Sprite, EmptySpriteDumpsZerosAndPullsUpToTheTarget) {
    sprite empty(0, 0, 0);
    EXPECT_EQ(dumped(empty), std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(empty.height(), 1);
    empty.pull_up_to(-23);
    EXPECT_EQ(empty.y(), -23);
    EXPECT_EQ(empty.lowest_used_line(), -3);
    // A target below the current row must not push the sprite back down.
    empty.pull_up_to(-20);
    EXPECT_EQ(empty.y(), -23);
}

TEST(Sprite, PullUpKeepsUsedRowsOnTheirPictureRows) {
    sprite top_row(10, 100, 5);
    top_row.pixels[0] = 1;
    top_row.pixels[9] = 1;
    top_row.pixels[23] = 1;
    top_row.pull_up_to(0);
    // Used row 0 can sink at most to box row 20, so the sprite rises 20 rows and stops short of
    // the target.
    EXPECT_EQ(top_row.y(), 80);
    EXPECT_EQ(top_row.lowest_used_line(), 100);
    std::vector<std::uint8_t> expected(64, 0);
    expected[60] = 0x80;
    expected[61] = 0x40;
    expected[62] = 0x01;
    EXPECT_EQ(dumped(top_row), expected);

    sprite partly(10, 100, 5);
    partly.pixels[24 * 15] = 1;
    partly.pull_up_to(97);
    // Row 15 would allow a rise of 5 rows, to 95, but the target stops it after 3, which puts the
    // pixel in row 18.
    EXPECT_EQ(partly.y(), 97);
    EXPECT_EQ(partly.pixels[24 * 18], 1);

    sprite bottom_used(10, 100, 5);
    bottom_used.pixels[24 * 20 + 3] = 1;
    bottom_used.pull_up_to(0);
    EXPECT_EQ(bottom_used.y(), 100);
    EXPECT_EQ(bottom_used.height(), 21);
}

TEST(Sprite, DumpPacksRowsLeftmostPixelFirst) {
    sprite shape(0, 0, 1);
    shape.pixels[0] = 1;             // row 0, column 0: byte 0 bit 7
    shape.pixels[15] = 1;            // row 0, column 15: byte 1 bit 0
    shape.pixels[24 * 1 + 16] = 1;   // row 1, column 16: byte 5 bit 7
    shape.pixels[24 * 20 + 23] = 1;  // row 20, column 23: byte 62 bit 0
    // 21 rows of 3 bytes fill 63 bytes; the 64th stays zero.
    std::vector<std::uint8_t> expected(64, 0);
    expected[0] = 0x80;
    expected[1] = 0x01;
    expected[5] = 0x80;
    expected[62] = 0x01;
    EXPECT_EQ(dumped(shape), expected);
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
