#include "overlays/swap_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "overlays/swap_timing.h"

namespace zarnit::Spriteoverlays {
namespace {

// A sprite whose bottom row is used, so it is never pulled up.
sprite full_height(int x, int y, int color) {
    sprite shape(x, y, color);
    shape.pixels[24 * 20] = 1;
    return shape;
}

std::string return_block(int label) {
    return "    ;\n    lda #" + std::to_string(label) + "\n    sta $d012\n    lda #<swap_" +
           std::to_string(label) + "\n    sta $314\n    lda #>swap_" + std::to_string(label) +
           "\n    sta $315\n    jmp return\n\n";
}

TEST(SwapWriter, CachesRegistersAcrossRoutinesAndCommentsRepeatedLoads) {
    sprite first = full_height(0, 10, 1);
    sprite right = full_height(300, 10, 1);
    sprite lower = full_height(234, 50, 7);
    std::string out;
    {
        swap_writer writer(out);
        sprite_slots slots{0, 1, no_color, no_color, no_color, no_color, no_color, no_color};
        writer.dump_state(48, {&first, &right, &first, &first, &first, &first, &first, &first},
                          slots);
        slots[0] = 2;
        writer.dump_state(0, {&lower, &right, &first, &first, &first, &first, &first, &first},
                          slots);
        writer.fprint_return(writer.first_label());
    }
    // First routine: everything is written; free hardware sprites 7 to 2 show sprite 0
    // without a pointer. Sprite 1 (x 300) sets bit 1 of $D010 and gets X value 68; its
    // pointer value 1 repeats the colour just loaded, so that load is a comment.
    std::string expected = "swap_24:\n    lda #2\n    sta $d010\n";
    const char* free_registers[][3] = {{"e", "f", "$d02e"}, {"c", "d", "$d02d"},
                                       {"a", "b", "$d02c"}, {"8", "9", "$d02b"},
                                       {"6", "7", "$d02a"}, {"4", "5", "$d029"}};
    for (const auto& reg : free_registers) {
        expected += std::string("    lda #24\n    sta $d00") + reg[0] + "\n    lda #60\n" +
                    "    sta $d00" + reg[1] + "\n    lda #1\n    sta " + reg[2] + "\n";
    }
    expected +=
        ";    lda #1\n    sta sprite_ptrs + 1\n"
        "    lda #68\n    sta $d002\n    lda #60\n    sta $d003\n    lda #1\n    sta $d028\n"
        "    lda #0\n    sta sprite_ptrs + 0\n"
        "    lda #24\n    sta $d000\n    lda #60\n    sta $d001\n    lda #1\n    sta $d027\n";
    // Second routine on raster line 82, the first after the last row (row 30, line 81) of
    // the sprite that hardware sprite 0 showed: only what changed, sorted by row, so hardware
    // sprite 0 (row 50) comes last. Its X value 2 (234 + 24 - 256) equals the pointer just
    // loaded.
    expected += return_block(82) +
                "swap_82:\n"
                "    lda #3\n    sta $d010\n"
                "    lda #2\n    sta sprite_ptrs + 0\n"
                ";    lda #2\n    sta $d000\n"
                "    lda #100\n    sta $d001\n"
                "    lda #7\n    sta $d027\n" +
                return_block(24);
    EXPECT_EQ(out, expected);
}

TEST(SwapWriter, PullsSpritesUpNoHigherThanTwoRowsBelowThePreviousLine) {
    sprite top_row_only(16, 120, 3);
    top_row_only.pixels[5] = 1;
    sprite other = full_height(40, 60, 4);
    std::string out;
    swap_writer writer(out);
    sprite_slots slots{0, no_color, no_color, no_color, no_color, no_color, no_color, no_color};
    sprite_state state{&other, &other, &other, &other, &other, &other, &other, &other};
    writer.dump_state(108, state, slots);
    state[1] = &top_row_only;
    slots[1] = 1;
    writer.dump_state(0, state, slots);
    // Previous line 108: the sprite may rise to row 110, not to its 20-row limit of 100.
    EXPECT_EQ(top_row_only.y(), 110);
    EXPECT_EQ(top_row_only.pixels[24 * 10 + 5], 1);
    EXPECT_EQ(other.y(), 60);
}

TEST(SwapWriter, RunsEachRoutineAfterTheRowsItReplacesAndFailsWhenTooLateForTheNewOnes) {
    // Eight full-height sprites on rows 0-20 (last row on raster line 71), replaced by
    // sprites starting at `new_row`: the routine starts on line 72, and the stores must be
    // made before the new sprites' first rows.
    struct timing_case {
        int new_row;
        int replaced;
        bool shown;
    };
    for (timing_case c :
         {timing_case{40, 8, true}, timing_case{23, 1, true}, timing_case{23, 8, false}}) {
        SCOPED_TRACE(testing::Message() << "row " << c.new_row << ", " << c.replaced << " new");
        std::vector<sprite> old_set, new_set;
        for (int k = 0; k < 8; ++k) {
            old_set.push_back(full_height(30 * k, 0, 1));
            new_set.push_back(full_height(30 * k + 5, c.new_row, 2));
        }
        std::string out;
        std::string printed;
        swap_writer writer(out, [&](const std::string& line) { printed += line; });
        sprite_slots slots{0, 1, 2, 3, 4, 5, 6, 7};
        sprite_state state;
        for (int k = 0; k < 8; ++k) {
            state[k] = &old_set[k];
        }
        writer.dump_state(c.new_row - 2, state, slots);
        for (int k = 0; k < c.replaced; ++k) {
            state[k] = &new_set[k];
            slots[k] = 8 + k;
        }
        if (c.shown) {
            writer.dump_state(0, state, slots);
            EXPECT_NE(out.find(return_block(72) + "swap_72:\n"), std::string::npos);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_THAT([&] { writer.dump_state(0, state, slots); },
                        testing::ThrowsMessage<error>(testing::StrEq("Too many sprites")));
            EXPECT_EQ(printed, "\nFailed: Too many sprites at line 21\n");
        }
    }
}

TEST(SwapTiming, StoresLandNoEarlierThanWithoutTheVicAndNoLaterThanWithItsFetches) {
    auto no_sprites = [](int) { return 0u; };
    auto all_sprites = [](int) { return 0xffu; };
    // Without the VIC-II: 35 cycles of entry, 63 per line.
    EXPECT_EQ(earliest_store_line(100, 28), 100);
    EXPECT_EQ(earliest_store_line(100, 29), 101);
    // Counted up to cycle 54: 38 cycles of entry, then 16 cycles left on the first line.
    EXPECT_EQ(latest_store_line(100, 16, no_sprites), 100);
    EXPECT_EQ(latest_store_line(100, 17, no_sprites), 101);
    // Eight sprites leave cycles 11-54; line 99 = $63 is a bad line, which leaves cycle 11
    // alone.
    EXPECT_EQ(latest_store_line(100, 6, all_sprites), 100);
    EXPECT_EQ(latest_store_line(100, 7, all_sprites), 101);
    EXPECT_EQ(latest_store_line(98, 6, all_sprites), 98);
    EXPECT_EQ(latest_store_line(98, 7, all_sprites), 99);
    EXPECT_EQ(latest_store_line(98, 8, all_sprites), 100);
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
