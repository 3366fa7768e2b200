/*
 * Checks the parser that turns the text of raster interrupt routines into lists of sprite register
 * stores, each with its value and cycle count. One test reads a ring of two routines in which each
 * sets the raster line and interrupt vector for the other, so a routine's own line has to come
 * from its partner's code. The other test feeds in broken text and compares the whole error
 * message.
 */
#include "view/swap_code.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"

namespace zarnit {
namespace {

using testing::StrEq;
using testing::ThrowsMessage;

// The stores to $d012, $314 and $315 arm the next routine and do not count among the writes, which
// leaves four in swap_24 and two in swap_80.
const char* const two_routines =
    "swap_24:\n"
    "    lda #0\n"
    "    sta $d010\n"
    "    lda #3\n"
    "    sta sprite_ptrs + 7\n"
    "    lda #48\n"
    "    sta $d00e\n"
    ";    lda #48\n"
    "    sta $d00f\n"
    "    ;\n"
    "    lda #80\n"
    "    sta $d012\n"
    "    lda #<swap_80\n"
    "    sta $314\n"
    "    lda #>swap_80\n"
    "    sta $315\n"
    "    jmp return\n"
    "\n"
    "swap_80:\n"
    "    lda #128\n"
    "    sta $d010\n"
    "    lda #9\n"
    "    sta $d02e\n"
    "    ;\n"
    "    lda #24\n"
    "    sta $d012\n"
    "    lda #<swap_24\n"
    "    sta $314\n"
    "    lda #>swap_24\n"
    "    sta $315\n"
    "    jmp return\n"
    "\n";

TEST(ParseSwapCode, ReadsEachRoutinesStoresAndTheLineThatArmsIt) {
    std::vector<raster_routine> routines = parse_swap_code(two_routines, "p-swap.a");
    ASSERT_EQ(routines.size(), 2u);
    EXPECT_EQ(routines[0].line, 24);
    EXPECT_EQ(routines[1].line, 80);
    ASSERT_EQ(routines[0].writes.size(), 4u);
    const register_write& pointer = routines[0].writes[1];
    EXPECT_EQ(pointer.target, sprite_register::pointer);
    EXPECT_EQ(pointer.sprite, 7);
    EXPECT_EQ(pointer.value, 3);
    // The commented load keeps the accumulator: the Y store writes the 48 loaded before.
    const register_write& y = routines[0].writes[3];
    // $d00f is 15 past $d000: the odd offset means Y, and 15 / 2 gives sprite 7.
    EXPECT_EQ(y.target, sprite_register::y);
    EXPECT_EQ(y.sprite, 7);
    EXPECT_EQ(y.value, 48);
    // Cycles from the previous store: a load and a store, or a store alone after a commented
    // load; the first store comes after the system's interrupt entry.
    EXPECT_EQ(routines[0].entry_cycles, 38);
    // An immediate load takes 2 cycles and an absolute store 4, so a pair costs 6 and a lone store
    // 4.
    EXPECT_EQ(routines[0].writes[0].cycles, 6);
    EXPECT_EQ(routines[0].writes[2].cycles, 6);
    EXPECT_EQ(y.cycles, 4);
    ASSERT_EQ(routines[1].writes.size(), 2u);
    EXPECT_EQ(routines[1].writes[0].target, sprite_register::x_msb);
    // 128 sets bit 7 alone, the high X bit of sprite 7.
    EXPECT_EQ(routines[1].writes[0].value, 128);
    EXPECT_EQ(routines[1].writes[1].target, sprite_register::color);
    EXPECT_EQ(routines[1].writes[1].sprite, 7);
    EXPECT_EQ(routines[1].writes[1].value, 9);
}

TEST(ParseSwapCode, RefusesWhatNoGeneratedRoutineHolds) {
    // std::string carries its length, so the case with a NUL in the middle reaches the parser
    // whole.
    struct bad_case {
        std::string text;
        std::string message;
    };
    // 300 does not fit in the byte of an immediate load, and a store with no load before it has no
    // value to record.
    for (const bad_case& c : {
             bad_case{"", "p-swap.a: no raster routine"},
             bad_case{"    lda #1\n", "p-swap.a: line 1: cannot read 'lda #1'"},
             bad_case{"swap_24:\n    lda #1\n    sta $d020\n",
                      "p-swap.a: line 3: cannot read 'sta $d020'"},
             bad_case{"swap_24:\n    lda #300\n", "p-swap.a: line 2: cannot read 'lda #300'"},
             bad_case{"swap_24:\n    sta $d000\n", "p-swap.a: line 2: cannot read 'sta $d000'"},
             bad_case{"swap_24:\n    lda #1\n    sta $d000\n    jmp return\n",
                      "p-swap.a: no routine arms swap_24"},
             // Control bytes (an escape sequence, a NUL) never reach the terminal, and a long
             // line is cut short.
             bad_case{std::string("\x1b[2Jrm\0x\n", 9), "p-swap.a: line 1: cannot read '?[2Jrm?x'"},
             bad_case{std::string(100, 'x') + "\n",
                      "p-swap.a: line 1: cannot read '" + std::string(60, 'x') + "...'"},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_THAT([&] { parse_swap_code(c.text, "p-swap.a"); },
                    ThrowsMessage<error>(StrEq(c.message)));
    }
}

}  // namespace
}  // namespace zarnit
