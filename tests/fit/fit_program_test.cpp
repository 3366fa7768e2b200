/*
 * Runs the zarnit-fit binary and judges it by what a user sees: exit status, output text and the
 * files left behind. Every test makes its own scoped_temp_dir and gives it to run_fit, so the
 * short relative names in the arguments and in the expected messages refer to files there. The
 * failing runs expect status 2 with an explanation on the error stream, and those that start with
 * files in place also check that these keep their bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/small_disk.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_program;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

testing_support::run_result run_fit(const std::vector<std::string>& args, const scoped_temp_dir& dir) {
    return run_program(ZARNIT_FIT_BINARY, args, dir.path().string());
}

// A file that cannot be opened gives an empty string, so a missing report shows up as a failed
// search in the caller.
std::string text_of(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes one character after the start of each match, so overlapping matches count
// too: "aa" occurs twice in "aaa". The word must not be empty, as that would match at every
// position.
int occurrences(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++n;
    }
    return n;
}

TEST(FitProgram, HelpAndBadCommandLines) {
    scoped_temp_dir dir;
    auto help = run_fit({"--help"}, dir);
    EXPECT_EQ(help.exit_status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and leaves the rest of the help text free to change.
    EXPECT_EQ(help.out.rfind("usage: zarnit-fit [options] IN OUT...\n", 0), 0u);

    auto none = run_fit({}, dir);
    EXPECT_EQ(none.exit_status, 2);
    EXPECT_EQ(none.err,
              "zarnit-fit: expected an input picture and at least one output file; see --help\n");

    auto missing = run_fit({"absent.png", "out.png"}, dir);
    EXPECT_EQ(missing.exit_status, 2);
    EXPECT_NE(missing.err.find("absent.png"), std::string::npos) << missing.err;
    // A single newline means the failure is told in one line.
    EXPECT_EQ(occurrences(missing.err, "\n"), 1);
    EXPECT_FALSE(file_exists(dir.file("out.png")));
}

TEST(FitProgram, WritesThePictureAndTheReportQuietly) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(200, 150, 5));
    auto run = run_fit({"-mc", "--report", "r.json", "in.png", "out.png"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // The 200 x 150 input has neither the size nor the shape of the screen, yet the output must
    // fill the full 320 x 200.
    rgb_image out = read_picture(dir.file("out.png"));
    EXPECT_EQ(out.width, 320);
    EXPECT_EQ(out.height, 200);
    std::string report = text_of(dir.file("r.json"));
    EXPECT_NE(report.find("\"mode\": \"-mc\""), std::string::npos);
    EXPECT_NE(report.find("\"background\": "), std::string::npos);
    // A 320 x 200 screen in cells of 8 x 8 pixels has 40 x 25 = 1000 of them.
    EXPECT_EQ(occurrences(report, "\"max_error\""), 1001);  // 1000 cells and the picture

    auto escos = run_fit({"-e", "-mc", "--report", "e.json", "in.png", "e.png"}, dir);
    EXPECT_EQ(escos.exit_status, 0) << escos.err;
    // This mode writes 624 pixels across, not the 320 of the plain -mc run above.
    EXPECT_EQ(read_picture(dir.file("e.png")).width, 2 * 312);
    EXPECT_NE(text_of(dir.file("e.json")).find("\"sprite_colors\": ["), std::string::npos);
}

TEST(FitProgram, RefusesOutputsThatNameTheInputOrEachOtherBeforeAnyWork) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(64, 40, 5));
    std::vector<std::uint8_t> input = file_bytes(dir.file("in.png"));
    std::filesystem::create_directory(dir.file("sub"));
    // The link points at its own directory, so link/out.png and out.png are one file under two
    // spellings that differ as text.
    std::filesystem::create_directory_symlink(".", dir.file("link"));
    std::filesystem::create_symlink("out.png", dir.file("dangling.png"));
    struct same_case {
        std::vector<std::string> args;
        std::string message;
    };
    // The cases share one directory, so the checks after each run also ensure that the next one
    // starts without an out.png. The report path counts as an output like the pictures do. Each
    // element names its type because a bare braced list would give the loop nothing to deduce.
    for (const same_case& c : {
             same_case{{"in.png", "./in.png"},
                       "./in.png: the output would replace the input in.png; give the output "
                       "another name"},
             same_case{{"--report", "out.png", "in.png", "out.png"},
                       "out.png: the same file as the output out.png; give each output its own "
                       "name"},
             same_case{{"--report", "in.png", "in.png", "out.png"},
                       "in.png: the output would replace the input in.png; give the output "
                       "another name"},
             // Outputs that do not exist yet are compared by their resolved names.
             same_case{{"in.png", "out.png", "./out.png"},
                       "./out.png: the same file as the output out.png; give each output its "
                       "own name"},
             same_case{{"in.png", "out.png", "sub/../out.png"},
                       "sub/../out.png: the same file as the output out.png; give each output "
                       "its own name"},
             same_case{{"in.png", "out.png", "link/out.png"},
                       "link/out.png: the same file as the output out.png; give each output "
                       "its own name"},
             // A dangling link leads to the file that writing it would create.
             same_case{{"in.png", "dangling.png", "out.png"},
                       "out.png: the same file as the output dangling.png; give each output "
                       "its own name"},
         }) {
        auto run = run_fit(c.args, dir);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err, "zarnit-fit: " + c.message + "\n");
        EXPECT_FALSE(file_exists(dir.file("dangling.png")));
        EXPECT_EQ(file_bytes(dir.file("in.png")), input);
        EXPECT_FALSE(file_exists(dir.file("out.png")));
    }
}

TEST(FitProgram, WritesThroughADanglingLinkAndTakesNamesAfterDoubleDash) {
    scoped_temp_dir dir;
    write_png(dir.file("-in.png"), testing_support::photo_like_picture(64, 40, 5));
    std::filesystem::create_directory(dir.file("pictures"));
    // A relative target is resolved from the link's own directory. Only the folder exists so far;
    // the run has to create fitted.png in it.
    std::filesystem::create_symlink("pictures/fitted.png", dir.file("link.png"));
    auto run = run_fit({"--", "-in.png", "link.png", "-out.png"}, dir);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    // Replacing the name link.png with a new file would also leave a readable picture there, but
    // the link would be gone.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
    // Both outputs come from one fit, so equal bytes show that the whole picture arrived at the
    // link's target.
    EXPECT_EQ(file_bytes(dir.file("pictures/fitted.png")), file_bytes(dir.file("-out.png")));
}

TEST(FitProgram, AnOutputThatCannotBeWrittenFailsBeforeAnyWork) {
    scoped_temp_dir dir;
    write_bytes(dir.file("out.png"), {1, 2, 3});
    // The input is not even read: the run stops at the report.
    auto run = run_fit({"--report", "missing/r.json", "absent.png", "out.png"}, dir);
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "zarnit-fit: missing/r.json: No such file or directory\n");
    EXPECT_EQ(file_bytes(dir.file("out.png")), (std::vector<std::uint8_t>{1, 2, 3}));
    // The one entry is the old out.png, so no temporary file stays behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(FitProgram, AFullDiskKeepsTheEarlierOutputsAndLeavesNoPart) {
    testing_support::full_disk disk;
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(64, 40, 5));
    // The earlier outputs have to be stored before fill() takes the remaining space.
    disk.keep("out.png", {1, 2, 3});
    disk.keep("r.json", {4});
    disk.fill();
    // The input lies in the ordinary temporary directory, so only the outputs meet the full disk.
    auto run = run_fit({"--report", disk.file("r.json"), "in.png", disk.file("out.png")}, dir);
    EXPECT_EQ(run.exit_status, 2);
    // Both outputs are on the full disk, but the run reports just the picture and stops there.
    EXPECT_EQ(run.err, "zarnit-fit: " + disk.file("out.png") + ": No space left on device\n");
    EXPECT_EQ(file_bytes(disk.file("out.png")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(file_bytes(disk.file("r.json")), (std::vector<std::uint8_t>{4}));
    // The exact list of names would reveal a partly written file left next to the old ones.
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"filler", "out.png", "r.json"}));
}

// --compare: the source and five previews, three to a row, each 320 x 200 with a label
// line under it, written beside the fitted picture.
TEST(FitProgram, ComparesTheBitmapModesInOnePicture) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(200, 150, 5));
    auto run = run_fit({"-mc", "--compare", "cmp.png", "in.png", "out.png"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(file_exists(dir.file("out.png")));
    rgb_image compare = read_picture(dir.file("cmp.png"));
    // Eight pixels stand before each preview and after the last: 3 * 328 + 8 = 992. Down the
    // picture, each row adds 18 to its 200 lines, which gives 2 * 218 + 8 = 444.
    EXPECT_EQ(compare.width, 3 * (320 + 8) + 8);
    EXPECT_EQ(compare.height, 2 * (200 + 18) + 8);
    // The label "source" starts with the top row of an 's', two pixels high, under the source.
    EXPECT_EQ(compare.at(8 + 2, 8 + 200 + 4), (rgb{255, 255, 255}));
    // Two pixels to the left in the same row is still background, so a label strip filled with
    // white would fail here.
    EXPECT_EQ(compare.at(8, 8 + 200 + 4), (rgb{0, 0, 0}));
}

}  // namespace
}  // namespace zarnit
