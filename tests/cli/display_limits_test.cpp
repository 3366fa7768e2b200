// Settings whose output no display can show are refused on the real binary before anything of
// the file is written.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;
using testing_support::write_palette_png;

/// A picture of two-colour pixel pairs that every mode converts.
std::vector<std::string> plain_picture(int width, int height) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Integer division gives both pixels of a pair the same digit: row 0 starts 11666611
            // and row 1 starts 66661166. A multicolour pixel is two columns wide, so no mode loses
            // a column by reading pairs, and two colours fit into any cell.
            row += (x / 2 + y) % 3 == 0 ? '1' : '6';
        }
        rows.push_back(row);
    }
    return rows;
}

// Collects bare file names in a set, because directory iteration has no fixed order and the tests
// compare the folder as a whole.
std::set<std::string> folder_contents(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// One refused run. The options go before the file names, and width and height size only the first
// picture. The message leaves out the "pic.png: " prefix and the final newline, which the test
// adds. The name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
struct refusal_case {
    const char* name;
    std::vector<std::string> options;
    int width;
    int height;
    const char* message;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name in its
// reports; without it the struct would be printed as raw bytes.
void PrintTo(const refusal_case& c, std::ostream* os) {
    *os << c.name;
}

class RefusedOutput : public testing::TestWithParam<refusal_case> {};

// Passes two pictures so that the stop itself is visible. The second one is always 320 x 200,
// which the size cases would accept, so a run that went on after the refusal would leave its
// outputs in the folder or add to standard error.
TEST_P(RefusedOutput, StopsBeforeAnythingIsWritten) {
    const refusal_case& c = GetParam();
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), plain_picture(c.width, c.height));
    write_palette_png(dir.file("next.png"), plain_picture(320, 200));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"pic.png", "next.png"});
    auto run = run_zarnit(arguments, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "pic.png: " + std::string(c.message) + "\n");
    EXPECT_EQ(run.out, "");
    // The exact set is compared, so a leftover temporary file fails the test just as a finished
    // output does.
    EXPECT_EQ(folder_contents(dir.path().string()), (std::set<std::string>{"pic.png", "next.png"}));
}

// The sizes keep a case from failing for a second reason. With ESCOS, 210 lines are 10 sprites of
// 21 lines; 208 lines are 13 rows of height 16, and 200 lines are 50 rows of height 4. The cases
// about the picture size each miss 320 x 200 in one dimension only, so both width and height are
// seen to be checked. The lambda turns the name field into the test name.
INSTANTIATE_TEST_SUITE_P(
    DisplayLimits, RefusedOutput,
    testing::Values(
        refusal_case{
            "FliEscos", {"-fli", "-e"}, 320, 210, "-fli cannot be combined with -e or -e2"},
        refusal_case{"FliEscosStretched",
                     {"-fli", "-e2"},
                     312,
                     210,
                     "-fli cannot be combined with -e or -e2"},
        refusal_case{
            "FliCharHeight16", {"-fli", "-y", "16"}, 320, 208, "-fli needs the char height 8 (-y)"},
        refusal_case{
            "FliCharHeight4", {"-fli", "-y", "4"}, 320, 200, "-fli needs the char height 8 (-y)"},
        refusal_case{"ProgramEscos",
                     {"-e", "-p"},
                     624,
                     210,
                     "-p cannot be combined with -e or -e2: there is no display program for ESCOS"},
        refusal_case{"ProgramEscosMulticolor",
                     {"-mc", "-e2", "-p"},
                     312,
                     210,
                     "-p cannot be combined with -e or -e2: there is no display program for ESCOS"},
        refusal_case{"ProgramUniqueChars",
                     {"-p", "-u"},
                     320,
                     200,
                     "-p cannot be combined with -u: the display programs show a bitmap, not "
                     "unique cells"},
        refusal_case{"ProgramCharHeight",
                     {"-mc", "-y", "4", "-p"},
                     320,
                     200,
                     "-p needs the char height 8 (-y)"},
        refusal_case{"ProgramWideHires",
                     {"-h", "-p"},
                     640,
                     200,
                     "the display program (-p) shows pictures of 320 x 200 pixels, not "
                     "640 x 200"},
        refusal_case{"ProgramShortMulticolor",
                     {"-mc", "-p"},
                     320,
                     8,
                     "the display program (-p) shows pictures of 320 x 200 pixels, not "
                     "320 x 8"},
        refusal_case{"ProgramSmallOverlays",
                     {"-s", "-p"},
                     160,
                     200,
                     "the display program (-p) shows pictures of 320 x 200 pixels, not "
                     "160 x 200"},
        refusal_case{"ProgramTallFli",
                     {"-fli", "-p"},
                     320,
                     208,
                     "the display program (-p) shows pictures of 320 x 200 pixels, not "
                     "320 x 208"},
        refusal_case{"ProgramNarrowInterlace",
                     {"-mci", "-p"},
                     160,
                     200,
                     "the display program (-p) shows pictures of 320 x 200 pixels, not "
                     "160 x 200"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the refusals: giving the default height 8 explicitly must not trip the char
// height check, neither for FLI alone nor together with a display program.
TEST(AcceptedOutput, FliAndProgramsTakeTheCharHeight8) {
    // Only the first element spells out its type; the list's element type is deduced from it and
    // the second braces convert to it.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-fli", "-y", "8"}, {"-fli", "-bg", "0", "-y", "8", "-p"}}) {
        scoped_temp_dir dir;
        write_palette_png(dir.file("pic.png"), plain_picture(320, 200));
        std::vector<std::string> arguments = options;
        arguments.push_back("pic.png");
        auto run = run_zarnit(arguments, dir.path().string());
        EXPECT_EQ(run.exit_status, 0) << run.err;
        EXPECT_TRUE(folder_contents(dir.path().string()).count("pic.png-v.bin"));
    }
}

}  // namespace
}  // namespace zarnit
