#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "interlace/asslace_preparation.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::image_from_rows;
using testing_support::run_result;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;
using testing_support::write_palette_png;
using bytes = std::vector<std::uint8_t>;

std::set<std::string> files_in(const scoped_temp_dir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

/// Two cells side by side. In cell 0 the even columns (frame 1) hold 0 5 3 7 and the odd
/// columns (frame 2) 0 7 2 9 in every row; cell 1 is background only.
const std::vector<std::string> mci_rows(8, "0057327900000000");

bytes repeated(std::uint8_t first_cell, std::uint8_t second_cell) {
    bytes cells(16, second_cell);
    std::fill_n(cells.begin(), 8, first_cell);
    return cells;
}

/// With background 0, frame 1 encodes 7, 5, 3 as %01, %10, %11 (screen $75, colour RAM 3)
/// and frame 2 9, 7, 2 (screen $97, colour RAM 2). The first common colour is frame 1's
/// high nibble 7, which is frame 2's low nibble: frame 1 exchanges %01 with %11, frame 2
/// %10 with %11, and both take 7 from the colour RAM.
void expect_merged_mci_files(const scoped_temp_dir& dir, const std::string& base) {
    EXPECT_EQ(files_in(dir).count(base + "1-c.bin"), 0u);
    EXPECT_EQ(files_in(dir).count(base + "2-c.bin"), 0u);
    EXPECT_EQ(file_bytes(dir.file(base + "-c.bin")), (bytes{7, 255}));
    EXPECT_EQ(file_bytes(dir.file(base + "1-v.bin")), (bytes{0x35, 0x00}));
    EXPECT_EQ(file_bytes(dir.file(base + "2-v.bin")), (bytes{0x92, 0x00}));
    // Frame 1 pixels 0 5 3 7 were %00 %10 %11 %01 (0x2d); frame 2's 0 7 2 9 too.
    EXPECT_EQ(file_bytes(dir.file(base + "1.bin")), repeated(0x27, 0x00));
    EXPECT_EQ(file_bytes(dir.file(base + "2.bin")), repeated(0x39, 0x00));
}

TEST(TwoFrameConversion, MciWritesBothFramesAndMergesTheirColorRam) {
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), mci_rows);
    run_result run = run_zarnit({"-mci", "-bg", "0", "pic.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    expect_merged_mci_files(dir, "pic.png");
    EXPECT_EQ(files_in(dir),
              (std::set<std::string>{"pic.png", "pic.png-c.bin", "pic.png1.bin", "pic.png1-v.bin",
                                     "pic.png2.bin", "pic.png2-v.bin"}));
}

TEST(TwoFrameConversion, AsslaceRearrangesThePictureBeforeTheSplit) {
    // The rearrangement is its own inverse, so the Asslace conversion of the rearranged MCI
    // picture must give exactly the MCI files.
    indexed_image image = image_from_rows(mci_rows);
    prepare_for_asslace(image);
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            row += "0123456789abcdef"[image.at(x, y)];
        }
        rows.push_back(row);
    }
    ASSERT_NE(rows, mci_rows);
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), rows);
    run_result run = run_zarnit({"-ass", "-bg", "0", "pic.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    expect_merged_mci_files(dir, "pic.png");
}

TEST(TwoFrameConversion, EachFrameSearchesItsOwnBackgroundAndFrameOnesIsKept) {
    scoped_temp_dir dir;
    write_palette_png(dir.file("a.png"), mci_rows);
    write_palette_png(dir.file("b.png"), mci_rows);
    run_result run = run_zarnit({"-mci", "a.png", "b.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    // Frame 1's four colours give 7, frame 2's give 9; b.png gets 7 forced on both frames.
    EXPECT_EQ(run.out, "bgcolor: 7\nbgcolor: 9\n");
    EXPECT_EQ(file_bytes(dir.file("a.png1-v.bin")), (bytes{0x53, 0x00}));
    EXPECT_EQ(file_bytes(dir.file("a.png2-v.bin")), (bytes{0x72, 0x00}));
    EXPECT_EQ(file_bytes(dir.file("a.png-c.bin")), (bytes{0, 255}));
    EXPECT_EQ(file_bytes(dir.file("b.png1-v.bin")), (bytes{0x53, 0x00}));
    EXPECT_EQ(file_bytes(dir.file("b.png2-v.bin")), (bytes{0x92, 0x00}));
    EXPECT_EQ(file_bytes(dir.file("b.png-c.bin")), (bytes{0, 255}));
}

TEST(TwoFrameConversion, UnmatchedColorRamWritesNothing) {
    scoped_temp_dir dir;
    // Frame 1 shows 1, 2, 3 and frame 2 shows 4, 5, 6 besides the background.
    write_palette_png(dir.file("pic.png"), std::vector<std::string>(8, "0014253600000000"));
    run_result run = run_zarnit({"-mci", "-bg", "0", "pic.png"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "pic.png: Couldn't match color ram values\n");
    EXPECT_EQ(files_in(dir), std::set<std::string>{"pic.png"});
}

TEST(TwoFrameConversion, RefusesSettingsTheMergeCannotPairBeforeWriting) {
    struct refusal_case {
        std::vector<std::string> options;
        const char* message;
    };
    const refusal_case cases[] = {
        {{"-mci", "-u"}, "pic.png: -mci and -ass cannot be combined with -u\n"},
        {{"-ass", "-e2"}, "pic.png: -mci and -ass cannot be combined with -e or -e2\n"},
        {{"-mci", "-y", "16"}, "pic.png: -mci and -ass need the char height 8 (-y)\n"},
        {{"-mci", "-fli"}, "pic.png: -mci and -ass cannot be combined with -fli\n"},
        {{"-ass", "-h"}, "pic.png: -mci and -ass cannot be combined with -h\n"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.message);
        scoped_temp_dir dir;
        write_palette_png(dir.file("pic.png"), mci_rows);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("pic.png");
        run_result run = run_zarnit(arguments, dir.path().string());
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(files_in(dir), std::set<std::string>{"pic.png"});
    }
}

}  // namespace
}  // namespace zarnit
