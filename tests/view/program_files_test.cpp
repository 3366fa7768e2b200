// zarnit-view shows our display programs, crunched or plain, as it renders the picture they
// were made from.

#include "view/program_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/error.h"
#include "convert/convert_picture.h"
#include "picture/picture_reader.h"
#include "prg/crunched_program.h"
#include "prg/display_program.h"
#include "support/test_support.h"
#include "view/render_picture.h"

namespace zarnit {
namespace {

using testing_support::run_program;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// Directory of the zarnit binary, handed to both program makers below. parent_path() drops the
// trailing separator, so it is put back.
std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

// One row of the table at the end of the suite. The name becomes part of a test name, so it must
// be unique and hold only letters, digits and underscores.
struct program_case {
    const char* name;
    display_mode mode;
    // Also picks the frames to compare: 1 and 2 when true, otherwise just frame 0.
    bool interlace;
    bool overlays;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// program_case; without it a failure would print the raw bytes of the struct.
void PrintTo(const program_case& c, std::ostream* os) {
    *os << c.name;
}

class ViewProgram : public testing::TestWithParam<program_case> {};

TEST_P(ViewProgram, ShowsThePictureOfThePlainAndTheCrunchedProgram) {
    const program_case& c = GetParam();
    conversion_options options;
    options.mode = c.mode;
    options.interlace = c.interlace;
    options.sprite_overlays = c.overlays;
    options.border_color = 14;
    indexed_image image = convert_to_64_colors(read_picture(ZARNIT_SAMPLE_PICTURE));
    c64_picture picture = convert_picture(options, image, silent_report());
    std::vector<std::uint8_t> plain = make_display_program(picture, tool_dir(), "out.prg");
    // The crunched program is made from the bytes of the plain one, so the plain one has to come
    // first.
    std::vector<std::uint8_t> crunched = make_crunched_program(picture, plain, tool_dir(), "out.prg");

    scoped_temp_dir dir;
    write_bytes(dir.file("plain.prg"), plain);
    write_bytes(dir.file("crunched.prg"), crunched);
    for (int frame : c.interlace ? std::vector<int>{1, 2} : std::vector<int>{0}) {
        SCOPED_TRACE(frame);
        // Rendered straight from the converted picture, once per frame, so both programs are held
        // to the same expectation.
        rgb_image expected = render_picture(picture, frame, "sample", fli_bug_area::machine);
        for (const char* name : {"plain.prg", "crunched.prg"}) {
            SCOPED_TRACE(name);
            std::vector<std::string> arguments;
            // Frame 0 stands for a picture without interlace, which the viewer is run on without
            // -frame.
            if (frame != 0) {
                arguments.insert(arguments.end(), {"-frame", std::to_string(frame)});
            }
            arguments.insert(arguments.end(), {name, "out.png"});
            auto run = run_program(ZARNIT_VIEW_BINARY, arguments, dir.path().string());
            // Each run writes to the same out.png. Stopping here keeps a failed run from being
            // judged by the picture that the run before it left behind.
            ASSERT_EQ(run.exit_status, 0) << run.err;
            rgb_image shown = read_picture(dir.file("out.png"));
            EXPECT_EQ(shown.width, expected.width);
            // EXPECT_TRUE on the comparison, since EXPECT_EQ would print the pixels of both
            // pictures on a mismatch.
            EXPECT_TRUE(shown.pixels == expected.pixels);
        }
    }
}

// Mci and Multicolor share a mode and differ only in interlace, as Hires and Overlays differ only
// in the overlays.
INSTANTIATE_TEST_SUITE_P(
    Modes, ViewProgram,
    testing::Values(program_case{"Hires", display_mode::hires, false, false},
                    program_case{"Overlays", display_mode::hires, false, true},
                    program_case{"Multicolor", display_mode::multicolor, false, false},
                    program_case{"Fli", display_mode::fli, false, false},
                    program_case{"Mci", display_mode::multicolor, true, false},
                    program_case{"Asslace", display_mode::asslace, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST may share the name ViewProgram, because the parameterised tests are registered
// under Modes/ViewProgram.
TEST(ViewProgram, RefusesAForeignProgramAndConversionOptions) {
    scoped_temp_dir dir;
    // The BASIC line of ours, then a routine of no display program.
    write_bytes(dir.file("other.prg"), {0x01, 0x08, 0x0b, 0x08, 0xef, 0x00, 0x9e, 0x32, 0x30, 0x36,
                                        0x31, 0x00, 0x00, 0x00, 0x60});
    auto run = run_program(ZARNIT_VIEW_BINARY, {"other.prg", "out.png"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "zarnit-view: other.prg: not a display program of zarnit\n");
    // The same foreign file again, yet the complaint is now about -mc: the option is refused ahead
    // of the file's content.
    auto mode = run_program(ZARNIT_VIEW_BINARY, {"-mc", "other.prg", "o.png"}, dir.path().string());
    EXPECT_EQ(mode.exit_status, 2);
    EXPECT_EQ(mode.err, "zarnit-view: other.prg carries its own mode and colours; leave out -mc\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.png")));
}

}  // namespace
}  // namespace zarnit
