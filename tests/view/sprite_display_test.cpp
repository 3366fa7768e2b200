#include "view/sprite_display.h"

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "view/interlace_renderer.h"
#include "view/picture_rows.h"

namespace zarnit {
namespace {

using testing_support::rows_of;

// A shape with the leftmost pixel set in row 0 and the rightmost in row 20.
sprite_block corner_shape() {
    sprite_block block{};
    block[0] = 0x80;
    block[62] = 0x01;
    return block;
}

class DrawSprites : public testing::Test {
protected:
    DrawSprites() { start.enabled = 0xFF; }

    indexed_image draw(const std::vector<raster_routine>& routines = {}) {
        indexed_image picture(48, 30, 1);
        draw_sprites(picture, start, routines,
                     [this](int pointer) -> const sprite_block& { return shapes.at(pointer); });
        return picture;
    }

    sprite_registers start;
    std::vector<sprite_block> shapes{corner_shape(), sprite_block{}};
};

TEST_F(DrawSprites, YPosition50AndXPosition24ShowRow0AtTheTopLeftOfThePicture) {
    start.x[0] = 24;
    start.y[0] = 50;
    start.color[0] = 7;
    indexed_image picture = draw();
    EXPECT_EQ(picture.at(0, 0), 7);
    EXPECT_EQ(picture.at(23, 20), 7);
    EXPECT_EQ(picture.at(1, 0), 1);
    EXPECT_EQ(picture.at(23, 21), 1);
}

TEST_F(DrawSprites, NinthXBitExpansionAndPriorityPlaceThePixels) {
    // Sprite 1 at X 256 + 4 = picture column 236, off this picture; sprite 2 expanded at
    // column 10; sprites 3 and 4 on the same place, sprite 3 in front.
    start.x_msb = 0x02;
    start.x[1] = 4;
    start.y[1] = 50;
    start.x[2] = 34;
    start.y[2] = 52;
    start.x_expanded = 0x04;
    start.color[2] = 5;
    for (int sprite : {3, 4}) {
        start.x[sprite] = 30;
        start.y[sprite] = 60;
        start.color[sprite] = sprite;
    }
    indexed_image picture = draw();
    EXPECT_EQ(picture.at(10, 2), 5);
    EXPECT_EQ(picture.at(11, 2), 5);
    EXPECT_EQ(picture.at(12, 2), 1);
    EXPECT_EQ(picture.at(6, 10), 3);
    EXPECT_EQ(picture.at(0, 0), 1);
}

TEST_F(DrawSprites, DisabledSpritesAndSpritesAboveTheWindowShowNothing) {
    start.enabled = 0xFE;
    start.y[0] = 50;
    start.x[0] = 24;
    start.y[1] = 27;  // rows 20 lines above the picture
    start.x[1] = 24;
    EXPECT_EQ(rows_of(draw()), rows_of(indexed_image(48, 30, 1)));
}

TEST_F(DrawSprites, RoutineStoresShowFromTheLineAfterItsRasterLine) {
    start.x[0] = 24;
    start.y[0] = 50;
    start.color[0] = 0;
    shapes[0].fill(0xFF);
    raster_routine recolour{55, {{sprite_register::color, 0, 7}}};
    // The frame before ended with colour 0 again.
    raster_routine back{200, {{sprite_register::color, 0, 0}}};
    indexed_image picture = draw({recolour, back});
    EXPECT_EQ(picture.at(0, 4), 0);  // raster line 55
    EXPECT_EQ(picture.at(0, 5), 7);
}

TEST_F(DrawSprites, ASpriteMovedDownByARoutineShowsAgainBelow) {
    start.x[0] = 24;
    start.y[0] = 50;
    start.color[0] = 2;
    raster_routine down{60, {{sprite_register::y, 0, 71}, {sprite_register::pointer, 0, 1}}};
    raster_routine up{250, {{sprite_register::y, 0, 50}, {sprite_register::pointer, 0, 0}}};
    shapes[1][0] = 0x80;  // shape 1: only the leftmost pixel of row 0
    indexed_image picture = draw({down, up});
    EXPECT_EQ(picture.at(0, 0), 2);
    // Rows 10 to 20 of the first showing come from shape 1, which pointer 1 selects.
    EXPECT_EQ(picture.at(23, 20), 1);
    // The sprite ends on line 71 and starts again below it, at Y position 71.
    EXPECT_EQ(picture.at(0, 21), 2);
    EXPECT_EQ(picture.at(23, 29), 1);
}

TEST_F(DrawSprites, StoresLandWhereTheProcessorGetsToThemPastBadLinesAndSpriteFetches) {
    start.x[0] = 24;
    start.y[0] = 95;  // rows from raster line 96, picture row 45
    start.color[0] = 2;
    shapes[0].fill(0xFF);
    // Line 100 leaves 63 - 5 cycles beside one sprite's fetch: the store at cycle 68 lands in
    // line 101 and shows from picture row 51 on.
    raster_routine late{100, {{sprite_register::color, 0, 7, 30}}, 38};
    // Line 107 is a bad line: 63 - 40 - 5 cycles; a store at cycle 20 lands in line 108.
    raster_routine bad_line{107, {{sprite_register::color, 0, 9, 20}}, 0};
    raster_routine back{250, {{sprite_register::color, 0, 2}}};
    indexed_image picture(48, 70, 1);
    draw_sprites(picture, start, {late, bad_line, back},
                 [this](int pointer) -> const sprite_block& { return shapes.at(pointer); });
    EXPECT_EQ(picture.at(0, 50), 2);
    EXPECT_EQ(picture.at(0, 51), 7);
    EXPECT_EQ(picture.at(0, 57), 7);
    EXPECT_EQ(picture.at(0, 58), 9);
}

TEST(ScrollRightOnePixel, MovesThePictureRightAndShowsTheBackgroundInTheFirstColumn) {
    indexed_image frame = testing_support::image_from_rows({"123", "456"});
    EXPECT_EQ(rows_of(scroll_right_one_pixel(frame, 9)),
              (std::vector<std::string>{"912", "945"}));
}

TEST(DrawAsslaceSprites, CoverTheFramesWithCheckerboardsThatComplementEachOther) {
    for (int frame_number : {1, 2}) {
        SCOPED_TRACE(frame_number);
        indexed_image frame(320, 200, 1);
        draw_asslace_sprites(frame, frame_number);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                // Two-pixel dots on the pairs (1, 2), (3, 4) ..., alternating by row and
                // unbroken across the borders of the 21-line bands.
                bool black_in_frame_1 = ((x + 1) / 2 + y) % 2 == 0;
                bool black = frame_number == 1 ? black_in_frame_1 : !black_in_frame_1;
                ASSERT_EQ(frame.at(x, y), black ? 0 : 1) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
}  // namespace zarnit
