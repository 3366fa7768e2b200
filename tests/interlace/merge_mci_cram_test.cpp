/*
 * Checks how two multicolor frames are made to share one colour RAM. The tests climb from
 * exchanging pixel codes in a byte, through merging one pair of cells, to merging whole frames.
 * Fixed cases pin down which common colour is chosen, and a random run checks that the pixels keep
 * their colours. Cells without a common colour must be refused, with the frames left as they were.
 */
#include "interlace/merge_mci_cram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/c64.h"
#include "common/error.h"

namespace zarnit {
namespace {

using bytes = std::vector<std::uint8_t>;

TEST(SwapRow, ExchangesTwoCodesInEveryPixel) {
    struct swap_case {
        std::uint8_t byte;
        int a;
        int b;
        std::uint8_t expected;
    };
    // 0x1b holds the codes 00 01 10 11 from the left.
    for (swap_case c :
         {swap_case{0x1b, 2, 3, 0x1e}, swap_case{0x1b, 1, 3, 0x39}, swap_case{0x1b, 3, 1, 0x39},
          swap_case{0xff, 3, 2, 0xaa}, swap_case{0x1b, 3, 3, 0x1b}, swap_case{0x55, 2, 3, 0x55}}) {
        SCOPED_TRACE(testing::Message() << int(c.byte) << " " << c.a << " " << c.b);
        EXPECT_EQ(swap_row(c.byte, c.a, c.b), c.expected);
    }
}

// Holds all four pixel codes, so exchanging two different ones changes the bitmap and a missed or
// wrong exchange is seen.
const char_bitmap sample_bitmap{0x1b, 0xe4, 0x00, 0xff, 0x55, 0xaa, 0x36, 0xc9};

struct merge_case {
    const char* name;
    int screen1, color_ram1, screen2, color_ram2;
    int color_ram, new_screen1, new_screen2;
    int swapped_code1, swapped_code2;  // code exchanged with %11, or 3 for none
};

void PrintTo(const merge_case& c, std::ostream* os) {
    *os << c.name;
}

class MergeCell : public testing::TestWithParam<merge_case> {};

TEST_P(MergeCell, AgreesOnOneColorRamByte) {
    const merge_case& c = GetParam();
    merged_cell merged = merge_cell({sample_bitmap, c.screen1, c.color_ram1},
                                    {sample_bitmap, c.screen2, c.color_ram2});
    EXPECT_EQ(merged.color_ram, c.color_ram);
    EXPECT_EQ(merged.frame1.screen, c.new_screen1);
    EXPECT_EQ(merged.frame2.screen, c.new_screen2);
    // The expected bitmap is made with the exchange function itself, so the table needs just the
    // code. With 3 both codes are equal and the bitmap must stay the same.
    EXPECT_EQ(merged.frame1.bitmap, swap_char_colors(sample_bitmap, c.swapped_code1, 3));
    EXPECT_EQ(merged.frame2.bitmap, swap_char_colors(sample_bitmap, c.swapped_code2, 3));
}

// In the first case the colour 0 moves from both low nibbles to colour RAM, and the old 7 and 9
// take its place: 0x50 becomes 0x57 and 0x30 becomes 0x39. Code 2 is then exchanged with code 3 in
// both bitmaps, so the pixels still find their colours.
INSTANTIATE_TEST_SUITE_P(
    MciMerge, MergeCell,
    testing::Values(
        // Both low nibbles are 0: each frame exchanges its low nibble with the colour RAM.
        merge_case{"LowNibblesMatchFirst", 0x50, 7, 0x30, 9, 0, 0x57, 0x39, 2, 2},
        // Frame 1's colour RAM 2 is frame 2's high nibble.
        merge_case{"ColorRamWithHighNibble", 0x13, 2, 0x24, 5, 2, 0x13, 0x54, 3, 1},
        // Frame 1 is searched outside: its high nibble 4 matches frame 2's colour RAM
        // before its low nibble 5 matches frame 2's high nibble.
        merge_case{"FrameOneOrderFirst", 0x45, 9, 0x51, 4, 4, 0x95, 0x51, 1, 3},
        merge_case{"BothFree", 0x12, no_color, 0x34, no_color, no_color, 0x12, 0x34, 3, 3},
        merge_case{"FrameOneFreeTakesFrameTwos", 0x12, no_color, 0x34, 5, 5, 0x12, 0x34, 3, 3},
        merge_case{"FrameTwoFreeTakesFrameOnes", 0x12, 6, 0x34, no_color, 6, 0x12, 0x34, 3, 3},
        merge_case{"SameColorRam", 0x12, 6, 0x34, 6, 6, 0x12, 0x34, 3, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MergeCellFailure, StopsWhenTheFramesShareNoColor) {
    // The frames use the colours 1, 2, 3 and 4, 5, 6, so none is shared, and neither colour RAM is
    // free to take the other's value.
    EXPECT_THAT(
        [] {
            merge_cell({sample_bitmap, 0x12, 3}, {sample_bitmap, 0x45, 6});
        },
        testing::ThrowsMessage<error>(testing::StrEq("Couldn't match color ram values")));
}

/// The colour that a pixel's code selects: 0 = background, 1 = high nibble, 2 = low
/// nibble, 3 = colour RAM.
int shown_color(int code, int screen, int color_ram) {
    // 100 lies outside the colours 0 to 15, so a pixel that changes between the background and a
    // real colour is noticed even if that colour is 0.
    constexpr int background = 100;
    const int sources[4] = {background, screen >> 4, screen & 0x0f, color_ram};
    return sources[code];
}

// Compares the colours and not the codes, since merging may renumber the codes. The merged side is
// looked up with the shared colour RAM, which is what both frames will have on screen.
void expect_same_picture(const frame_cell& before, const frame_cell& after, int shared_color_ram) {
    for (std::size_t i = 0; i < before.bitmap.size(); ++i) {
        for (int shift = 0; shift < 8; shift += 2) {
            int old_code = (before.bitmap[i] >> shift) & 3;
            int new_code = (after.bitmap[i] >> shift) & 3;
            ASSERT_EQ(shown_color(old_code, before.screen, before.color_ram),
                      shown_color(new_code, after.screen, shared_color_ram))
                << "byte " << i << " shift " << shift;
        }
    }
}

TEST(MergeCellProperty, EveryPixelKeepsItsColorInBothFrames) {
    std::mt19937 random(20240611);
    // Few colours, so that most cells find a common one.
    auto color = [&] { return static_cast<int>(random() % 5); };
    auto frame = [&] {
        frame_cell cell;
        cell.screen = color() * 16 + color();
        // About a quarter of the cells have no colour RAM colour, so the cases with one or both
        // frames free come up as well.
        cell.color_ram = random() % 4 == 0 ? no_color : color();
        for (std::uint8_t& byte : cell.bitmap) {
            byte = static_cast<std::uint8_t>(random());
            // Code %11 would select a colour that does not exist here. The mask finds pairs with
            // both bits set and clears the lower one: 0xe4, or 11 10 01 00, becomes 0xa4, or 10 10
            // 01 00.
            if (cell.color_ram == no_color) {
                // A frame without colour RAM colour has no %11: clear the low bit of those.
                byte &= static_cast<std::uint8_t>(~((byte >> 1) & byte & 0x55));
            }
        }
        return cell;
    };
    int merged_cells = 0;
    for (int round = 0; round < 20000; ++round) {
        frame_cell frame1 = frame();
        frame_cell frame2 = frame();
        // Works out separately from merge_cell whether a merge is possible: one colour RAM is
        // free, or one of the three colours of the first frame equals one of the second.
        bool shares = frame1.color_ram == no_color || frame2.color_ram == no_color;
        for (int a : {frame1.screen >> 4, frame1.screen & 15, frame1.color_ram}) {
            for (int b : {frame2.screen >> 4, frame2.screen & 15, frame2.color_ram}) {
                shares = shares || a == b;
            }
        }
        if (!shares) {
            EXPECT_THROW(merge_cell(frame1, frame2), error);
            continue;
        }
        merged_cell merged = merge_cell(frame1, frame2);
        expect_same_picture(frame1, merged.frame1, merged.color_ram);
        expect_same_picture(frame2, merged.frame2, merged.color_ram);
        // An ASSERT in the helper leaves just the helper, so the test has to stop itself here or
        // it would go on for thousands of rounds.
        if (HasFatalFailure()) {
            return;
        }
        ++merged_cells;
    }
    // Makes sure that the rounds mostly reached the pixel comparison and were not spent on
    // refusals.
    EXPECT_GT(merged_cells, 15000);
}

/// One frame's encoded cells, as the hub makes them.
encoded_chars frame_of(const std::vector<frame_cell>& cells) {
    encoded_chars frame;
    for (const frame_cell& cell : cells) {
        frame.bitmap.insert(frame.bitmap.end(), cell.bitmap.begin(), cell.bitmap.end());
        frame.screen.push_back(static_cast<std::uint8_t>(cell.screen));
        frame.color_ram.push_back(static_cast<std::uint8_t>(cell.color_ram));
    }
    return frame;
}

const char_bitmap other_bitmap{0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0x40, 0x80};

bytes joined(const char_bitmap& a, const char_bitmap& b) {
    bytes both(a.begin(), a.end());
    both.insert(both.end(), b.begin(), b.end());
    return both;
}

TEST(MergeMciCram, ReturnsTheSharedColorRamAndRecodesBothFrames) {
    encoded_chars frame1 = frame_of({{sample_bitmap, 0x50, 7}, {other_bitmap, 0x12, no_color}});
    encoded_chars frame2 = frame_of({{other_bitmap, 0x30, 9}, {sample_bitmap, 0x34, 5}});
    // Cell 0 shares the low nibble 0. In cell 1 the first frame has no colour RAM colour and takes
    // the 5 of the second, so neither its screen byte nor its bitmap changes.
    EXPECT_EQ(merge_mci_cram(frame1, frame2), (bytes{0, 5}));
    EXPECT_EQ(frame1.screen, (bytes{0x57, 0x12}));
    EXPECT_EQ(frame2.screen, (bytes{0x39, 0x34}));
    EXPECT_EQ(frame1.bitmap, joined(swap_char_colors(sample_bitmap, 2, 3), other_bitmap));
    EXPECT_EQ(frame2.bitmap, joined(swap_char_colors(other_bitmap, 2, 3), sample_bitmap));
    // The frames' own colour RAMs are left as they were.
    EXPECT_EQ(frame1.color_ram, (bytes{7, no_color}));
    EXPECT_EQ(frame2.color_ram, (bytes{9, 5}));
}

TEST(MergeMciCram, FailureLeavesBothFramesAsTheyWere) {
    // Cell 0 merges (recoding frame 1), cell 1 finds no common colour.
    encoded_chars frame1 = frame_of({{sample_bitmap, 0x50, 7}, {sample_bitmap, 0x12, 3}});
    encoded_chars frame2 = frame_of({{other_bitmap, 0x30, 9}, {other_bitmap, 0x45, 6}});
    // The copies are taken before the call. A merge that wrote cell 0 back at once would leave
    // 0x57 in the first screen and fail the comparison.
    const encoded_chars before1 = frame1;
    const encoded_chars before2 = frame2;
    EXPECT_THAT([&] { merge_mci_cram(frame1, frame2); },
                testing::ThrowsMessage<error>(testing::StrEq("Couldn't match color ram values")));
    EXPECT_EQ(frame1.bitmap, before1.bitmap);
    EXPECT_EQ(frame1.screen, before1.screen);
    EXPECT_EQ(frame2.bitmap, before2.bitmap);
    EXPECT_EQ(frame2.screen, before2.screen);
}

TEST(MergeMciCram, RefusesFramesOfDifferentCellCounts) {
    // The cells share colour 6, so the differing counts, two and one, are the sole reason for a
    // refusal.
    encoded_chars frame1 = frame_of({{sample_bitmap, 0x12, 6}, {sample_bitmap, 0x12, 6}});
    encoded_chars frame2 = frame_of({{other_bitmap, 0x34, 6}});
    EXPECT_THAT([&] { merge_mci_cram(frame1, frame2); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("the two frames do not hold the same number of cells")));
}

}  // namespace
}  // namespace zarnit
