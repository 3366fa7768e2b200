// The display program made in memory equals zarnit -p's on the same picture.

#include "prg/display_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/conversion_options.h"
#include "common/error.h"
#include "convert/convert_picture.h"
#include "picture/picture_reader.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

// parent_path() drops the final separator, so it is put back here: the assembler's name is
// appended straight to this folder.
std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

struct program_case {
    const char* name;
    // These flags and the two fields below must describe the same conversion, as one drives the
    // command line and the others the library call. For example "-mci" pairs with multicolor plus
    // interlace.
    std::vector<std::string> options;
    display_mode mode;
    bool interlace;
};

void PrintTo(const program_case& c, std::ostream* os) {
    *os << c.name;
}

class MakeDisplayProgram : public testing::TestWithParam<program_case> {};

// Makes the same program twice, once by running the built tool in a scratch folder and once
// through the library calls, and compares them byte for byte.
TEST_P(MakeDisplayProgram, EqualsZarnitsProgramOfTheSample) {
    const program_case& c = GetParam();
    scoped_temp_dir dir;
    std::filesystem::copy_file(ZARNIT_SAMPLE_PICTURE, dir.file("sample.png"));
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-border", "14", "-p", "sample.png"});
    testing_support::run_result run = run_zarnit(arguments, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;

    conversion_options options;
    options.mode = c.mode;
    options.interlace = c.interlace;
    // Has to match the "-border 14" given to the tool above, or the two programs would differ in
    // the border value.
    options.border_color = 14;
    indexed_image image = convert_to_64_colors(read_picture(ZARNIT_SAMPLE_PICTURE));
    c64_picture picture = convert_picture(options, image, silent_report());
    // The name given here differs from the tool's "sample.png.prg", so equality also shows that
    // the name leaves no trace in the program's bytes.
    std::vector<std::uint8_t> program = make_display_program(picture, tool_dir(), "out.prg");
    EXPECT_EQ(program, file_bytes(dir.file("sample.png.prg")));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MakeDisplayProgram,
    testing::Values(program_case{"Hires", {"-h"}, display_mode::hires, false},
                    program_case{"Multicolor", {"-mc"}, display_mode::multicolor, false},
                    program_case{"Fli", {"-fli"}, display_mode::fli, false},
                    program_case{"Mci", {"-mci"}, display_mode::multicolor, true},
                    program_case{"Asslace", {"-ass"}, display_mode::asslace, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeDisplayProgramFolder, LeavesNothingBehind) {
    scoped_temp_dir tmp;
    const char* saved = std::getenv("TMPDIR");
    // Copied at once, because the setenv below may invalidate the pointer that getenv returned.
    std::string saved_value = saved ? saved : "";
    // Sends temporary files to a folder of the test's own, where leftovers can be counted.
    setenv("TMPDIR", tmp.path().c_str(), 1);
    conversion_options options;
    indexed_image image(16, 8, 1);
    c64_picture picture = convert_picture(options, image, silent_report());
    EXPECT_FALSE(make_display_program(picture, tool_dir(), "out.prg").empty());
    // A missing assembler fails and leaves nothing either.
    EXPECT_THAT(
        [&] { make_display_program(picture, tmp.path().string() + "/", "out.prg"); },
        testing::ThrowsMessage<error>(testing::StrEq("out.prg: acme not found; install it")));
    if (saved) {
        setenv("TMPDIR", saved_value.c_str(), 1);
    } else {
        // A variable that was unset at the start is removed again, not left as an empty string.
        unsetenv("TMPDIR");
    }
    // Counts the folder's entries after one successful and one failed call; both must have cleaned
    // up to reach 0.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()),
                            std::filesystem::directory_iterator()),
              0);
}

}  // namespace
}  // namespace zarnit
