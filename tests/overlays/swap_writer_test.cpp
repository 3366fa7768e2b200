#include "overlays/swap_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <initializer_list>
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
    // Second routine on raster line 81, the line of the last row (row 30) of the sprite that
    // hardware sprite 0 showed: its first store is made after the beam has passed that
    // sprite. Only what changed, sorted by row, so hardware sprite 0 (row 50) comes last. Its
    // X value 2 (234 + 24 - 256) equals the pointer just loaded.
    expected += return_block(81) +
                "swap_81:\n"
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
    // Eight full-height sprites on rows 0-20 (last row on raster line 71), at X positions 24
    // to 234, replaced by sprites starting at `new_row`. The routine starts on line 71: its
    // first store is made after the beam has passed the old sprites there. It fails when its
    // stores cannot all be made before the new sprites' first rows: eight new sprites need
    // three free rows, one needs one.
    struct timing_case {
        int new_row;
        int replaced;
        const char* failure;  ///< the printed line when refused
    };
    for (timing_case c : {timing_case{40, 8, nullptr}, timing_case{24, 8, nullptr},
                          timing_case{23, 4, nullptr}, timing_case{22, 1, nullptr},
                          timing_case{23, 8, "\nFailed: Too many sprites at line 21\n"},
                          timing_case{21, 1, "\nFailed: Too many sprites at line 19\n"}}) {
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
        if (c.failure == nullptr) {
            writer.dump_state(0, state, slots);
            EXPECT_NE(out.find(return_block(71) + "swap_71:\n"), std::string::npos);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_THAT([&] { writer.dump_state(0, state, slots); },
                        testing::ThrowsMessage<error>(testing::StrEq("Too many sprites")));
            EXPECT_EQ(printed, c.failure);
        }
    }
}

TEST(SwapTiming, EarliestCountsTheHeldBusLatestItsRequestsViewWholeLines) {
    sprites_on_line none = [](int) { return 0u; };
    sprites_on_line all = [](int) { return 0xffu; };
    constexpr int no_resume = -1000000;
    struct timing_case {
        const char* what;
        int moment;
        int expected;
    };
    // Line 100 is no bad line, line 99 ($63) is one.
    for (timing_case c : std::initializer_list<timing_case>{
             // Earliest: 7 + 28 cycles of entry; with eight sprites the VIC-II holds cycles
             // 0-9 (sprites 3-7) and 57-62 (sprites 0-2 for the next line); a bad line
             // holds 14-53.
             {"earliest, no sprites, 28", earliest_store(100, 28, none), moment_of(100, 62)},
             {"earliest, no sprites, 29", earliest_store(100, 29, none), moment_of(101, 0)},
             {"earliest, sprites, 12", earliest_store(100, 12, all), moment_of(100, 56)},
             {"earliest, sprites, 13", earliest_store(100, 13, all), moment_of(101, 10)},
             {"earliest, bad line", earliest_store(99, 1, none), moment_of(100, 12)},
             // Latest: 5 + 7 + 29 cycles of entry; eight sprites ask for the bus in cycles
             // 0-9 and, with the warning, 54-62; a bad line from cycle 11 on.
             {"latest, no sprites, 22", latest_store(100, no_resume, 22, none), moment_of(100, 62)},
             {"latest, no sprites, 23", latest_store(100, no_resume, 23, none), moment_of(101, 0)},
             {"latest, sprites, 3", latest_store(100, no_resume, 3, all), moment_of(100, 53)},
             {"latest, sprites, 4", latest_store(100, no_resume, 4, all), moment_of(101, 10)},
             {"latest, bad line", latest_store(99, no_resume, 1, none), moment_of(100, 21)},
             // An interrupt that comes while the previous routine returns waits for it.
             {"latest, resumed", latest_store(100, moment_of(100, 20), 22, none),
              moment_of(101, 19)},
             {"latest after", latest_after(moment_of(100, 60), 22, none), moment_of(101, 19)},
             // zarnit-view: 38 cycles of entry, 63 a line, 3 + 2 per sprite fewer with
             // sprites, 40 fewer on a bad line.
             {"view, no sprites, 25", view_store_line(100, 25, none), 100},
             {"view, no sprites, 26", view_store_line(100, 26, none), 101},
             {"view, sprites, 6", view_store_line(100, 6, all), 100},
             {"view, sprites, 7", view_store_line(100, 7, all), 101},
             {"view, bad line", view_store_line(99, 1, all), 100},
         }) {
        EXPECT_EQ(c.moment, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace zarnit::Spriteoverlays
