#include "interlace/merge_mci_cram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/c64.h"
#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;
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
    EXPECT_EQ(merged.frame1.bitmap, swap_char_colors(sample_bitmap, c.swapped_code1, 3));
    EXPECT_EQ(merged.frame2.bitmap, swap_char_colors(sample_bitmap, c.swapped_code2, 3));
}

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
    EXPECT_THAT(
        [] {
            merge_cell({sample_bitmap, 0x12, 3}, {sample_bitmap, 0x45, 6});
        },
        testing::ThrowsMessage<error>(testing::StrEq("Couldn't match color ram values")));
}

/// The colour that a pixel's code selects: 0 = background, 1 = high nibble, 2 = low
/// nibble, 3 = colour RAM.
int shown_color(int code, int screen, int color_ram) {
    constexpr int background = 100;
    const int sources[4] = {background, screen >> 4, screen & 0x0f, color_ram};
    return sources[code];
}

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
        cell.color_ram = random() % 4 == 0 ? no_color : color();
        for (std::uint8_t& byte : cell.bitmap) {
            byte = static_cast<std::uint8_t>(random());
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
        if (HasFatalFailure()) {
            return;
        }
        ++merged_cells;
    }
    EXPECT_GT(merged_cells, 15000);
}

/// Frame files of hand-made cells for base name "pic".
class MergeMciCram : public testing::Test {
protected:
    std::string base() const { return dir.file("pic"); }

    void write_frames(const std::vector<frame_cell>& frame1,
                      const std::vector<frame_cell>& frame2) {
        write_frame("1", frame1);
        write_frame("2", frame2);
        originals.clear();
        for (const char* suffix : frame_suffixes) {
            originals.push_back(file_bytes(base() + suffix));
        }
    }

    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    void expect_frames_untouched() {
        for (std::size_t i = 0; i < std::size(frame_suffixes); ++i) {
            SCOPED_TRACE(frame_suffixes[i]);
            EXPECT_EQ(file_bytes(base() + frame_suffixes[i]), originals[i]);
        }
    }

    static constexpr const char* frame_suffixes[] = {"1.bin", "1-v.bin", "1-c.bin",
                                                     "2.bin", "2-v.bin", "2-c.bin"};
    scoped_temp_dir dir;
    std::vector<bytes> originals;

private:
    void write_frame(const std::string& frame, const std::vector<frame_cell>& cells) {
        bytes bitmap, screen, color_ram;
        for (const frame_cell& cell : cells) {
            bitmap.insert(bitmap.end(), cell.bitmap.begin(), cell.bitmap.end());
            screen.push_back(static_cast<std::uint8_t>(cell.screen));
            color_ram.push_back(static_cast<std::uint8_t>(cell.color_ram));
        }
        write_bytes(base() + frame + ".bin", bitmap);
        write_bytes(base() + frame + "-v.bin", screen);
        write_bytes(base() + frame + "-c.bin", color_ram);
    }
};

const char_bitmap other_bitmap{0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0x40, 0x80};

TEST_F(MergeMciCram, WritesSharedColorRamAndReplacesFrameFiles) {
    write_frames({{sample_bitmap, 0x50, 7}, {other_bitmap, 0x12, no_color}},
                 {{other_bitmap, 0x30, 9}, {sample_bitmap, 0x34, 5}});
    merge_mci_cram(base());

    EXPECT_EQ(files(), (std::set<std::string>{"pic-c.bin", "pic1.bin", "pic1-v.bin", "pic2.bin",
                                              "pic2-v.bin"}));
    EXPECT_EQ(file_bytes(base() + "-c.bin"), (bytes{0, 5}));
    EXPECT_EQ(file_bytes(base() + "1-v.bin"), (bytes{0x57, 0x12}));
    EXPECT_EQ(file_bytes(base() + "2-v.bin"), (bytes{0x39, 0x34}));
    char_bitmap cell0 = swap_char_colors(sample_bitmap, 2, 3);
    bytes bitmap1(cell0.begin(), cell0.end());
    bitmap1.insert(bitmap1.end(), other_bitmap.begin(), other_bitmap.end());
    EXPECT_EQ(file_bytes(base() + "1.bin"), bitmap1);
    char_bitmap other0 = swap_char_colors(other_bitmap, 2, 3);
    bytes bitmap2(other0.begin(), other0.end());
    bitmap2.insert(bitmap2.end(), sample_bitmap.begin(), sample_bitmap.end());
    EXPECT_EQ(file_bytes(base() + "2.bin"), bitmap2);
}

TEST_F(MergeMciCram, UnmatchedCellLeavesFrameFilesAndOnlyAddsOutputs) {
    write_frames({{sample_bitmap, 0x12, 6}, {sample_bitmap, 0x12, 3}},
                 {{other_bitmap, 0x34, 6}, {other_bitmap, 0x45, 6}});
    EXPECT_THAT([&] { merge_mci_cram(base()); },
                testing::ThrowsMessage<error>(testing::StrEq("Couldn't match color ram values")));

    expect_frames_untouched();
    EXPECT_EQ(files(), (std::set<std::string>{"pic1.bin", "pic1-v.bin", "pic1-c.bin", "pic2.bin",
                                              "pic2-v.bin", "pic2-c.bin", "pic-c.bin", "pic1o.bin",
                                              "pic2o.bin", "pic1-vo.bin", "pic2-vo.bin"}));
    // The outputs hold the cell before the failing one.
    EXPECT_EQ(file_bytes(base() + "-c.bin"), bytes{6});
    EXPECT_EQ(file_bytes(base() + "1-vo.bin"), bytes{0x12});
    EXPECT_EQ(file_bytes(base() + "2o.bin"), bytes(other_bitmap.begin(), other_bitmap.end()));
}

TEST_F(MergeMciCram, RefusesFramesOfDifferentCellCountsBeforeWriting) {
    write_frames({{sample_bitmap, 0x12, 6}, {sample_bitmap, 0x12, 6}}, {{other_bitmap, 0x34, 6}});
    EXPECT_THAT([&] { merge_mci_cram(base()); },
                testing::ThrowsMessage<error>(testing::StrEq(
                    base() + ": the frame files do not hold the same number of cells")));
    expect_frames_untouched();
    EXPECT_EQ(files().size(), 6u);
}

TEST_F(MergeMciCram, MissingColorRamFileStopsBeforeWriting) {
    write_frames({{sample_bitmap, 0x12, 6}}, {{other_bitmap, 0x34, 6}});
    std::filesystem::remove(base() + "1-c.bin");
    EXPECT_THAT([&] { merge_mci_cram(base()); },
                testing::ThrowsMessage<error>(
                    testing::StrEq(base() + "1-c.bin: No such file or directory")));
    EXPECT_EQ(files(), (std::set<std::string>{"pic1.bin", "pic1-v.bin", "pic2.bin", "pic2-v.bin",
                                              "pic2-c.bin"}));
}

}  // namespace
}  // namespace zarnit
