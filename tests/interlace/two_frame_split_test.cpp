/*
 * Checks how split turns one cell into two frame cells of the same size, each doubling half of the
 * columns, and how handle appends such a pair to two growing lists.
 */
#include "interlace/two_frame_split.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"

namespace zarnit {
namespace {

TEST(Split, GivesEvenColumnsToFrameOneAndOddColumnsToFrameTwoDoubled) {
    c64char cell;
    c64char frame1;
    c64char frame2;
    for (int row = 0; row < 8; ++row) {
        for (int x = 0; x < 8; ++x) {
            cell.push_back(static_cast<std::uint8_t>((row + x) % 16));
        }
        for (int x = 0; x < 8; ++x) {
            // x - x % 2 is the even column of each pair: row 0 starts 0 1 2 3, so frame 1 starts 0
            // 0 2 2 and frame 2 starts 1 1 3 3.
            frame1.push_back(static_cast<std::uint8_t>((row + x - x % 2) % 16));
            frame2.push_back(static_cast<std::uint8_t>((row + x - x % 2 + 1) % 16));
        }
    }
    frame_pair frames = split(cell);
    EXPECT_EQ(frames.frame1, frame1);
    EXPECT_EQ(frames.frame2, frame2);
}

TEST(Split, StopsOnAnOddNumberOfPixels) {
    EXPECT_THAT(
        [] {
            split(c64char{1, 2, 3});
        },
        testing::ThrowsMessage<error>(testing::StrEq("Error")));
}

TEST(Handle, AppendsTheFrameCellsInCellOrder) {
    charlist frame1{{9, 9}};
    charlist frame2{{8, 8}};
    handle({1, 2, 3, 4}, frame1, frame2);
    handle({5, 6, 7, 8}, frame1, frame2);
    EXPECT_EQ(frame1, (charlist{{9, 9}, {1, 1, 3, 3}, {5, 5, 7, 7}}));
    EXPECT_EQ(frame2, (charlist{{8, 8}, {2, 2, 4, 4}, {6, 6, 8, 8}}));
}

}  // namespace
}  // namespace zarnit
