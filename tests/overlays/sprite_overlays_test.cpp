#include "overlays/sprite_overlays.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/c64.h"
#include "common/error.h"
#include "support/test_support.h"

namespace zarnit::Spriteoverlays {
namespace {

using testing_support::image_from_rows;

/// The overlay stage with its report lines collected.
struct overlay_run {
    overlay_result result;
    std::string printed;
};

overlay_run run_overlays(indexed_image& image, bool debug, int cell_height = 8) {
    overlay_run run;
    run.result = handle_sprite_overlays(image, debug, 8, cell_height,
                                        [&](const std::string& line) { run.printed += line; });
    return run;
}

// The swap file of a picture without problem cells: one empty sprite of colour 0 at (0, 0),
// pulled up to row -23, shown by every hardware sprite and pointed to by hardware sprite 0.
const char* const empty_swap_file =
    "swap_24:\n"
    "    lda #0\n    sta $d010\n"
    "    lda #24\n    sta $d00e\n    lda #27\n    sta $d00f\n    lda #0\n    sta $d02e\n"
    "    lda #24\n    sta $d00c\n    lda #27\n    sta $d00d\n    lda #0\n    sta $d02d\n"
    "    lda #24\n    sta $d00a\n    lda #27\n    sta $d00b\n    lda #0\n    sta $d02c\n"
    "    lda #24\n    sta $d008\n    lda #27\n    sta $d009\n    lda #0\n    sta $d02b\n"
    "    lda #24\n    sta $d006\n    lda #27\n    sta $d007\n    lda #0\n    sta $d02a\n"
    "    lda #24\n    sta $d004\n    lda #27\n    sta $d005\n    lda #0\n    sta $d029\n"
    "    lda #24\n    sta $d002\n    lda #27\n    sta $d003\n    lda #0\n    sta $d028\n"
    ";    lda #0\n    sta sprite_ptrs + 0\n"
    "    lda #24\n    sta $d000\n    lda #27\n    sta $d001\n    lda #0\n    sta $d027\n"
    "    ;\n    lda #24\n    sta $d012\n    lda #<swap_24\n    sta $314\n"
    "    lda #>swap_24\n    sta $315\n    jmp return\n\n";

TEST(HandleSpriteOverlays, PictureWithoutProblemCellsGetsOneEmptySprite) {
    indexed_image image = image_from_rows({"0101010177777777", "1111111100000000"});
    indexed_image before = image;
    overlay_run run = run_overlays(image, false);
    EXPECT_EQ(run.result.sprite_count, 1);
    EXPECT_EQ(run.result.swap_code, empty_swap_file);
    EXPECT_EQ(run.result.sprite_data, std::vector<std::uint8_t>(64, 0));
    EXPECT_EQ(run.printed, "");
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(image.at(x, y), before.at(x, y));
        }
    }
}

TEST(HandleSpriteOverlays, MarksCoveredPixelsAndWritesThePulledUpBlock) {
    indexed_image image(16, 8, 0);
    image.set(9, 2, 1);
    image.set(10, 2, 1);
    image.set(12, 5, 2);
    overlay_run run = run_overlays(image, true);
    EXPECT_EQ(run.result.sprite_count, 1);
    // Every option solves the one cell; the last one tried is colour 0's only start point.
    EXPECT_EQ(run.printed, "swap in sprite x: 8 y: 0 color: 0 height: 8\n");
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            bool kept = x < 8 || (y == 2 && (x == 9 || x == 10)) || (y == 5 && x == 12);
            EXPECT_EQ(image.at(x, y) == no_color, !kept);
        }
    }
    // The first routine pulled the sprite up 13 rows (to row -13), so its eight used rows
    // are rows 13 to 20 of the block.
    std::vector<std::uint8_t> expected(64, 0);
    for (int j = 0; j < 8; ++j) {
        expected[3 * (13 + j)] = 0xff;
    }
    expected[3 * 15] = 0x9f;
    expected[3 * 18] = 0xf7;
    EXPECT_EQ(run.result.sprite_data, expected);
    EXPECT_THAT(run.result.swap_code,
                testing::HasSubstr("    lda #32\n    sta $d000\n    lda #37\n    sta $d001\n"));
}

TEST(HandleSpriteOverlays, TooManySpritesOnOneRowStops) {
    // Nine cells 32 columns apart on one row, each with one pixel of colour 2 on its bottom
    // row: nine sprites that all reach that row.
    indexed_image image(288, 16, 0);
    for (int k = 0; k < 9; ++k) {
        image.set(32 * k + 1, 8, 1);
        image.set(32 * k + 3, 15, 2);
    }
    std::string printed;
    EXPECT_THAT(
        [&] {
            handle_sprite_overlays(image, false, 8, 8,
                                   [&](const std::string& line) { printed += line; });
        },
        testing::ThrowsMessage<error>(testing::StrEq("Too many sprites")));
    EXPECT_THAT(printed, testing::MatchesRegex("\nFailed: Too many sprites at line 1[0-9]\n"));
}

TEST(HandleSpriteOverlays, RefusesWhatTheSearchFieldCannotHold) {
    indexed_image tall(8, 16, 0);
    EXPECT_THAT([&] { run_overlays(tall, false, 16); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("sprite overlays (-s) work on 8 x 8 cells, not 8 x 16")));
    indexed_image wide(328, 8, 0);
    EXPECT_THAT([&] { run_overlays(wide, false); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("sprite overlays (-s) need a picture of at most 320 x 200 "
                                   "pixels, not 328 x 8")));
    indexed_image high(8, 208, 0);
    EXPECT_THAT([&] { run_overlays(high, false); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("sprite overlays (-s) need a picture of at most 320 x 200 "
                                   "pixels, not 8 x 208")));
    EXPECT_THAT([&] { check_display_program_sprites(65); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("the display program (-p) holds at most 64 overlay sprites, "
                                   "this picture needs 65")));
    EXPECT_NO_THROW(check_display_program_sprites(64));
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
