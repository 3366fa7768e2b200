// The real binary with -s on small pictures: the overlay files, and the hires files of the
// picture whose covered pixels no longer count.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_result;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;
using testing_support::write_palette_png;

std::string file_text(const std::string& path) {
    std::vector<std::uint8_t> bytes = file_bytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The swap file of a single set whose eight hardware sprites all show sprite 0 at the given
// register values, hardware sprite 0 pointing at it.
std::string single_routine(int x_value, int y_value, int color) {
    const std::string load_x = "    lda #" + std::to_string(x_value) + "\n";
    const std::string load_y = "    lda #" + std::to_string(y_value) + "\n";
    const std::string load_color = "    lda #" + std::to_string(color) + "\n";
    std::string text = "swap_24:\n    lda #0\n    sta $d010\n";
    for (int i = 7; i >= 0; --i) {
        if (i == 0) {
            text +=
                (color == 0 ? ";" : "") + std::string("    lda #0\n") + "    sta sprite_ptrs + 0\n";
        }
        const char* digits = "0123456789abcdef";
        text += load_x + "    sta $d00" + digits[2 * i] + "\n" + load_y + "    sta $d00" +
                digits[2 * i + 1] + "\n" + load_color + "    sta $d02" + digits[7 + i] + "\n";
    }
    return text +
           "    ;\n    lda #24\n    sta $d012\n    lda #<swap_24\n    sta $314\n"
           "    lda #>swap_24\n    sta $315\n    jmp return\n\n";
}

TEST(SpriteOverlaysEndToEnd, PictureWithoutProblemCells) {
    scoped_temp_dir dir;
    write_palette_png(
        dir.file("pic.png"),
        {"0101010177777777", "1111111100000000", "0000000000000000", "0000000000000000",
         "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"});
    run_result run = run_zarnit({"-s", "pic.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // The lower colour of each cell is its 1-bit colour.
    EXPECT_EQ(file_text(dir.file("pic.png-swap.a")), single_routine(24, 27, 0));
    EXPECT_EQ(file_bytes(dir.file("pic.png-sprites.bin")), std::vector<std::uint8_t>(64, 0));
    // clang-format off
    EXPECT_EQ(file_bytes(dir.file("pic.png.bin")), (std::vector<std::uint8_t>{
        0xaa, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
        0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    }));
    // clang-format on
    EXPECT_EQ(file_bytes(dir.file("pic.png-v.bin")), (std::vector<std::uint8_t>{0x01, 0x07}));
}

TEST(SpriteOverlaysEndToEnd, CoveredPixelsLeaveTheCellToTheBitmap) {
    scoped_temp_dir dir;
    write_palette_png(
        dir.file("pic.png"),
        {"0000000000000000", "0000000000000000", "0000000001100000", "0000000000000000",
         "0000000000000000", "0000000000002000", "0000000000000000", "0000000000000000"});
    run_result run = run_zarnit({"-s", "-d", "pic.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // The last option that solves the cell is colour 0 at the cell's corner; the sprite
    // takes every 0 of the cell, the bitmap keeps the 1s (1 bits) and the 2 (0 bit).
    EXPECT_EQ(run.out, "swap in sprite x: 8 y: 0 color: 0 height: 8\n");
    std::vector<std::uint8_t> block(64, 0);
    for (int j = 0; j < 8; ++j) {
        block[3 * (13 + j)] = 0xff;  // pulled up 13 rows by the first routine
    }
    block[3 * 15] = 0x9f;
    block[3 * 18] = 0xf7;
    EXPECT_EQ(file_bytes(dir.file("pic.png-sprites.bin")), block);
    EXPECT_EQ(file_text(dir.file("pic.png-swap.a")), single_routine(32, 37, 0));
    // clang-format off
    EXPECT_EQ(file_bytes(dir.file("pic.png.bin")), (std::vector<std::uint8_t>{
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00,
    }));
    // clang-format on
    EXPECT_EQ(file_bytes(dir.file("pic.png-v.bin")), (std::vector<std::uint8_t>{0x00, 0x12}));
}

// Eight sprites on rows 0-20 (or 1-21) and a second set on row 24: eight sprites three rows
// below the first set's end, or three sprites two rows below it. The second routine runs on
// the line of the first set's last row. The files beside each picture are what it converts
// to, and what a cycle-exact emulator shows exactly.
TEST(SpriteOverlaysEndToEnd, SetsThatFollowClosely) {
    const std::filesystem::path data = std::filesystem::path(ZARNIT_TEST_DATA) / "overlays";
    for (std::string name : {"eight_sprites_three_rows_below", "three_sprites_two_rows_below"}) {
        SCOPED_TRACE(name);
        scoped_temp_dir dir;
        std::filesystem::copy_file(data / (name + ".png"), dir.file("pic.png"));
        run_result run = run_zarnit({"-s", "pic.png"}, dir.path().string());
        ASSERT_EQ(run.exit_status, 0) << run.err;
        for (std::string suffix : {"-swap.a", "-sprites.bin", ".bin", "-v.bin"}) {
            EXPECT_EQ(file_bytes(dir.file("pic.png" + suffix)),
                      file_bytes((data / (name + ".png" + suffix)).string()))
                << suffix;
        }
    }
}

TEST(SpriteOverlaysEndToEnd, TooManySpritesStopsTheRun) {
    // Nine cells 32 columns apart, each with one pixel of colour 2 on its bottom row.
    std::vector<std::string> rows(16, std::string(288, '0'));
    for (int k = 0; k < 9; ++k) {
        rows[8][32 * k + 1] = '1';
        rows[15][32 * k + 3] = '2';
    }
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), rows);
    write_palette_png(dir.file("next.png"), {"01010101"});
    run_result run = run_zarnit({"-s", "pic.png", "next.png"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "pic.png: Too many sprites\n");
    EXPECT_EQ(run.out.rfind("\nFailed: Too many sprites at line ", 0), 0u) << run.out;
    EXPECT_FALSE(file_exists(dir.file("pic.png-swap.a")));
    EXPECT_FALSE(file_exists(dir.file("pic.png-sprites.bin")));
    EXPECT_FALSE(file_exists(dir.file("pic.png.bin")));
    EXPECT_FALSE(file_exists(dir.file("next.png.bin")));
}

TEST(SpriteOverlaysEndToEnd, RefusesCellsOtherThanEightByEightAndLargePictures) {
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), std::vector<std::string>(16, "01234567"));
    run_result tall = run_zarnit({"-s", "-y", "16", "pic.png"}, dir.path().string());
    EXPECT_EQ(tall.exit_status, 2);
    EXPECT_EQ(tall.out, "custom char height: 16\n");
    EXPECT_EQ(tall.err, "pic.png: sprite overlays (-s) work on 8 x 8 cells, not 8 x 16\n");
    EXPECT_FALSE(file_exists(dir.file("pic.png-swap.a")));

    write_palette_png(dir.file("wide.png"), std::vector<std::string>(8, std::string(328, '0')));
    run_result wide = run_zarnit({"-s", "wide.png"}, dir.path().string());
    EXPECT_EQ(wide.exit_status, 2);
    EXPECT_EQ(wide.err,
              "wide.png: sprite overlays (-s) need a picture of at most 320 x 200 pixels, not "
              "328 x 8\n");
}

TEST(SpriteOverlaysEndToEnd, OnlyHiresMakesOverlays) {
    scoped_temp_dir dir;
    // Three colours: a problem cell in hires, a plain cell in multicolor.
    write_palette_png(dir.file("pic.png"), std::vector<std::string>(8, "00112200"));
    run_result run = run_zarnit({"-s", "-mc", "pic.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_FALSE(file_exists(dir.file("pic.png-swap.a")));
    EXPECT_FALSE(file_exists(dir.file("pic.png-sprites.bin")));
    EXPECT_TRUE(file_exists(dir.file("pic.png.bin")));
}

}  // namespace
}  // namespace zarnit
