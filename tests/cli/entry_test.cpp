// The real zarnit binary: exact standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "common/project_version.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_result;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

// Help requests print this on standard output with status 0. Errors in the options themselves
// print it on standard error after their own line, with status 2. The comparison is exact, so a
// changed space or line order in the binary's listing must be repeated here.
const std::string option_listing_text =
    "Input images\n"
    "  -h Convert to hires\n"
    "  -mc Convert to multicolor\n"
    "  -ass Convert to Asslace\n"
    "  -fli Convert to FLI\n"
    "  -mci Convert to MCI\n"
    "  -e ESCOS: Convert to sprites (no vertical stretch)\n"
    "  -e2 ESCOS: Convert to sprites (2x vertical stretch)\n"
    "  -s Use sprite overlays (hires only)\n"
    "  -u Unique chars, generate map file\n"
    "  -y Custom char height (ESCOS: sprite height)\n"
    "  -bg Force background color\n"
    "  -border Custom border color\n"
    "  -d Debug mode\n"
    "  -p Generate .prg file\n"
    "  -help  Display this list of options\n"
    "  --help  Display this list of options\n";

// Printed when no file is named, whether or not there are options, and the run still ends with
// status 0.
const std::string usage =
    "zarnit v0.08. Converts pictures to Commodore 64 graphics data.\n"
    "\n"
    "usage: zarnit [-options] files\n"
    "\n"
    "-h: hires (default)\n"
    "-mc: multicolor\n"
    "-fli: FLI\n"
    "-mci: MCI\n"
    "-e: ESCOS - convert to sprites (no vertical stretch)\n"
    "-e2: ESCOS - convert to sprites (2x vertical stretch)\n"
    "-bg n: force background color n (for use with multicolor)\n"
    "-border n: custom border color n\n"
    "-s: use sprite overlays (hires only)\n"
    "-u: unique chars, generate map file\n"
    "-y n: custom char/sprite height\n"
    "-d: debug mode\n"
    "-p: generate .prg file (requires acme)\n"
    "\n"
    "For best results, prepare your pictures with a reference C64 palette.\n";

// Errors found while parsing options start with the path the binary was started by, so the
// expected texts are built from the path the build passes in. The colour range errors carry no
// such prefix.
const std::string program = ZARNIT_BINARY;

// One run and everything it must print. Both streams are compared whole, so an empty string
// demands silence on that stream.
struct run_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int exit_status;
};

// Names the case in GoogleTest's reports instead of dumping the struct with its long texts as
// bytes.
void PrintTo(const run_case& c, std::ostream* os) {
    *os << c.name;
}

class ZarnitCommandLine : public testing::TestWithParam<run_case> {};

// Every case names a file that does not exist, so a run that reads any file fails loudly.
TEST_P(ZarnitCommandLine, PrintsExactlyAndReadsNoFile) {
    // The run works in a fresh, empty folder, so the check at the end also catches a file written
    // by a run that otherwise printed the right text.
    scoped_temp_dir dir;
    run_result result = run_zarnit(GetParam().arguments, dir.path().string());
    EXPECT_EQ(result.out, GetParam().out);
    EXPECT_EQ(result.err, GetParam().err);
    EXPECT_EQ(result.exit_status, GetParam().exit_status);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Position matters in these cases. Arguments are judged from left to right: "--help" ends the run
// before the unknown "-x" after it is seen, while "-x" before "-help" is an error. "0x" is a
// hexadecimal prefix without digits and so no integer. The range cases sit just outside 0 to 15,
// at 16 and -1, and "-1" shows that a value starting with a dash is taken as the option's
// argument. They print a single line without the option listing.
INSTANTIATE_TEST_SUITE_P(
    Entry, ZarnitCommandLine,
    testing::Values(
        run_case{"NoArguments", {}, usage, "", 0},
        run_case{"OnlyOptions", {"-mc", "-bg", "0", "-d"}, usage, "", 0},
        run_case{"Help", {"-mc", "missing.png", "-help", "-y", "8"}, option_listing_text, "", 0},
        run_case{"DoubleDashHelp", {"--help", "missing.png", "-x"}, option_listing_text, "", 0},
        run_case{"Version",
                 {"missing.png", "--version", "-x"},
                 std::string("zarnit ") + project_version + "\n",
                 "",
                 0},
        run_case{"UnknownOption",
                 {"missing.png", "-x", "-help"},
                 "",
                 program + ": unknown option `-x'.\n" + option_listing_text,
                 2},
        run_case{"MissingArgument",
                 {"missing.png", "-border"},
                 "",
                 program + ": option `-border' needs an argument.\n" + option_listing_text,
                 2},
        run_case{"WrongArgument",
                 {"-y", "0x", "missing.png"},
                 "",
                 program + ": wrong argument `0x'; option `-y' expects an integer.\n" +
                     option_listing_text,
                 2},
        run_case{"BackgroundOutOfRange",
                 {"missing.png", "-bg", "16"},
                 "",
                 "option `-bg' takes a colour index from 0 to 15, not 16\n",
                 2},
        run_case{"BorderOutOfRange",
                 {"-border", "-1", "missing.png"},
                 "",
                 "option `-border' takes a colour index from 0 to 15, not -1\n",
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Both runs share one folder, and the second names the missing file first, so its status 2 must
// survive a good picture later in the list.
TEST(Entry, ConvertsAPictureAndReportsAFailedFileOnOneLine) {
    scoped_temp_dir dir;
    // One 8 x 8 cell in colours 0 and 1, within the two colours a hires cell can show; hires is
    // the mode used when no option picks one.
    testing_support::write_palette_png(dir.file("picture.png"), {
                                                                    "01010101",
                                                                    "10101010",
                                                                    "00000000",
                                                                    "11111111",
                                                                    "00000000",
                                                                    "11111111",
                                                                    "00000000",
                                                                    "11111111",
                                                                });
    // The option follows the file name and its value is hexadecimal, so this run also covers both
    // of those forms.
    run_result good = run_zarnit({"picture.png", "-bg", "0x0"}, dir.path().string());
    EXPECT_EQ(good.exit_status, 0) << good.err;
    EXPECT_EQ(good.err, "");

    run_result bad = run_zarnit({"missing.png", "picture.png"}, dir.path().string());
    EXPECT_EQ(bad.exit_status, 2);
    // The reader words the message; the entry ends it with one newline and adds nothing else.
    ASSERT_FALSE(bad.err.empty());
    // The first newline must be the last character, which proves there is exactly one. The check
    // for an empty text has to come first: for size 0 the subtraction wraps to the value find
    // returns for "not found", and the comparison would pass.
    EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1);
}

}  // namespace
}  // namespace zarnit
