// A failed run leaves the outputs of an earlier run of the same picture byte for byte, and
// nothing else: no partial file, no temporary file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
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
using rows = std::vector<std::string>;
using folder = std::map<std::string, std::vector<std::uint8_t>>;

// Takes a snapshot of the folder as a map from name to bytes, so that comparing two snapshots
// shows added, missing and changed files at once.
folder contents_of(const scoped_temp_dir& dir) {
    folder contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        std::string name = entry.path().filename().string();
        // The regular file test follows symbolic links, so a link to a device gets an empty entry.
        // Reading /dev/full instead would never reach an end, as it delivers zeros without limit.
        contents[name] = entry.is_regular_file() ? file_bytes(entry.path().string())
                                                 : std::vector<std::uint8_t>{};
    }
    return contents;
}

/// The picture that the Asslace conversion turns into `picture` (its rearrangement is its
/// own inverse).
rows for_asslace(const rows& picture) {
    indexed_image image = image_from_rows(picture);
    // Rearranges the image in place; the loops below then read it back as text.
    prepare_for_asslace(image);
    rows result;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            // Turns a colour index from 0 to 15 back into one hexadecimal digit per pixel, the
            // notation the picture rows use.
            row += "0123456789abcdef"[image.at(x, y)];
        }
        result.push_back(row);
    }
    return result;
}

/// Nine cells 32 columns apart that need nine sprites on one raster line.
rows too_many_sprites() {
    // The picture is 288 columns wide, which is 9 times 32, and holds two rows of cells. A sprite
    // is 24 columns wide, so none reaches two of the marked cells, and the hardware shows eight
    // sprites on a raster line.
    rows picture(16, std::string(288, '0'));
    for (int k = 0; k < 9; ++k) {
        picture[8][32 * k + 1] = '1';
        picture[15][32 * k + 3] = '2';
    }
    return picture;
}

// Two runs on the same file name: the first must succeed and leave outputs, the second must fail.
// The expected error is only the end of standard error.
struct failed_run_case {
    const char* name;
    std::vector<std::string> first_options;
    rows first;
    std::vector<std::string> second_options;
    rows second;
    std::string err;
};

void PrintTo(const failed_run_case& c, std::ostream* os) {
    *os << c.name;
}

class FailedRun : public testing::TestWithParam<failed_run_case> {};

// The second picture replaces the first under the same name, so both runs aim at the same output
// names and a careless write would hit the earlier files.
TEST_P(FailedRun, KeepsTheEarlierOutputsByteForByte) {
    const failed_run_case& c = GetParam();
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), c.first);
    std::vector<std::string> arguments = c.first_options;
    arguments.push_back("pic.png");
    run_result first = run_zarnit(arguments, dir.path().string());
    ASSERT_EQ(first.exit_status, 0) << first.err;
    write_palette_png(dir.file("pic.png"), c.second);
    // Taken after the picture is replaced, so the snapshot pairs the new picture with the outputs
    // of the first run.
    folder before = contents_of(dir);
    // The picture and at least two outputs must be there, otherwise the final comparison would
    // have nothing to protect.
    ASSERT_GT(before.size(), 2u);

    arguments = c.second_options;
    arguments.push_back("pic.png");
    run_result second = run_zarnit(arguments, dir.path().string());
    EXPECT_EQ(second.exit_status, 2);
    // The assembler's own messages come before zarnit's line.
    ASSERT_GE(second.err.size(), c.err.size());
    // Compares the tail only. The size check before it keeps the unsigned subtraction from
    // wrapping, which would make substr throw.
    EXPECT_EQ(second.err.substr(second.err.size() - c.err.size()), c.err);
    EXPECT_EQ(contents_of(dir), before);
}

// Even columns form frame 1 and odd columns frame 2. The good row gives 0 5 3 7 and 0 7 2 9, which
// share 7 for the common colour RAM. The bad row gives 0 1 2 3 and 0 4 5 6, which share only the
// background.
const rows mci_good(8, "0057327900000000");
const rows mci_bad(8, "0014253600000000");

// Each bad picture breaks the limit of its own mode. Hires gets the four colours 1, 2, 3 and 0 in
// one cell. The FLI picture has a valid first line and puts 1, 2, 3 and 4 beside background 0 in
// the second, so the failure comes after part of the cell was accepted.
INSTANTIATE_TEST_SUITE_P(
    Modes, FailedRun,
    testing::Values(failed_run_case{"Hires",
                                    {},
                                    rows(8, "7272727255555555"),
                                    {},
                                    rows(8, "1230000000000000"),
                                    "pic.png: Too many colors!\n"},
                    failed_run_case{"Multicolor",
                                    {"-mc"},
                                    rows(8, "00cc773300112244"),
                                    {"-mc"},
                                    rows(8, "2345100000000000"),
                                    "pic.png: Too many colors in a single char!\n"},
                    failed_run_case{"Fli",
                                    {"-fli", "-bg", "0"},
                                    rows(8, "1122330000000000"),
                                    {"-fli", "-bg", "0"},
                                    {"1122330000000000", "1122334400000000", "0000000000000000",
                                     "0000000000000000", "0000000000000000", "0000000000000000",
                                     "0000000000000000", "0000000000000000"},
                                    "pic.png: Too many colors in a single FLI row!\n"},
                    failed_run_case{"Mci",
                                    {"-mci", "-bg", "0"},
                                    mci_good,
                                    {"-mci", "-bg", "0"},
                                    mci_bad,
                                    "pic.png: Couldn't match color ram values\n"},
                    failed_run_case{"Asslace",
                                    {"-ass", "-bg", "0"},
                                    for_asslace(mci_good),
                                    {"-ass", "-bg", "0"},
                                    for_asslace(mci_bad),
                                    "pic.png: Couldn't match color ram values\n"},
                    failed_run_case{"SpriteOverlays",
                                    {"-s"},
                                    rows(8, "0120000000000000"),
                                    {"-s"},
                                    too_many_sprites(),
                                    "pic.png: Too many sprites\n"},
                    failed_run_case{"UniqueCells",
                                    {"-u"},
                                    rows(8, "5555555577777777"),
                                    {"-u"},
                                    rows(8, "1230000000000000"),
                                    "pic.png: Too many colors!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Writing to /dev/full fails with "no space left" on Linux, so a link to it under an output's name
// makes just that output fail. The cases pick different outputs, among them the merged colour RAM
// and the second frame's bitmap, and the others must not appear either.
TEST(FailedRun, AFullDiskLeavesNoOtherOutput) {
    struct full_case {
        const char* full;
        std::vector<std::string> options;
    };
    for (const full_case& c :
         {full_case{"pic.png-c.bin", {"-mci", "-bg", "0"}},
          full_case{"pic.png2.bin", {"-mci", "-bg", "0"}}, full_case{"pic.png-sprites.bin", {"-s"}},
          full_case{"pic.png-v.bin", {"-fli", "-bg", "0"}}}) {
        SCOPED_TRACE(c.full);
        scoped_temp_dir dir;
        write_palette_png(dir.file("pic.png"), mci_good);
        std::filesystem::create_symlink("/dev/full", dir.file(c.full));
        // The link itself is part of the snapshot, so the failed run must also leave it in place.
        folder before = contents_of(dir);
        std::vector<std::string> arguments = c.options;
        arguments.push_back("pic.png");
        run_result run = run_zarnit(arguments, dir.path().string());
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err, std::string(c.full) + ": No space left on device\n");
        EXPECT_EQ(contents_of(dir), before);
    }
}

TEST(FailedRun, LongNamesNeedNoLongerTemporaryNames) {
    // 244 characters: "pic.png1-v.bin" and the like stay within the 255 a name may have.
    scoped_temp_dir dir;
    // 237 letters and ".png" make 241 characters; the longest ending, "1-v.bin", brings that to
    // 248. A temporary name that added more than 7 characters to it would be refused by the file
    // system.
    std::string name = std::string(237, 'p') + ".png";
    write_palette_png(dir.file(name), mci_good);
    run_result run = run_zarnit({"-mci", "-bg", "0", name}, dir.path().string());
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // The picture, a bitmap and a screen file for each of the two frames, and the one merged
    // colour RAM file.
    EXPECT_EQ(contents_of(dir).size(), 6u);
}

}  // namespace
}  // namespace zarnit
