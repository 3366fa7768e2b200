// zarnit-view on a character screen's files and program: what it refuses, in one line
// naming the file or the option, with exit status 2. (That it shows what zarnit-fit wrote
// is checked in tests/fit/char_pipeline_test.cpp.)

#include "view/char_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "color/palette.h"
#include "picture/picture_reader.h"
#include "prg/char_display.h"
#include "support/picture_fixtures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_program;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// One command line that zarnit-view must turn down; the message is the whole expected error text
// without its line end.
struct refusal_case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CharViewRefusal : public testing::TestWithParam<refusal_case> {};

// The q files form a complete screen of two glyphs and 40 x 25 cells, so a refusal comes from the
// options and not from a missing file. other.prg has the exact length of a display program, so its
// length alone cannot give it away.
TEST_P(CharViewRefusal, EndsWithOneLineAndStatus2) {
    scoped_temp_dir dir;
    write_bytes(dir.file("q.chr"), std::vector<std::uint8_t>(16, 0x55));
    write_bytes(dir.file("q.scr"), std::vector<std::uint8_t>(1000, 1));
    write_bytes(dir.file("q.col"), std::vector<std::uint8_t>(1000, 1));
    // Of a program's size, but not one of ours.
    write_bytes(dir.file("other.prg"), std::vector<std::uint8_t>(char_program_size, 0));
    auto run = run_program(ZARNIT_VIEW_BINARY, GetParam().args, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    // The comparison is exact: a second line or a usage text after the message would fail it.
    EXPECT_EQ(run.err, std::string(GetParam().message) + "\n");
    // A refused run must leave no picture behind, not even an empty one.
    EXPECT_FALSE(testing_support::file_exists(dir.file("out.png")));
}

// Each colour case leaves out one needed option and gives the others, so the message has to name
// the missing one: with -bg and -d023 present it must ask for -d022. EcmMulticolor gives all four
// backgrounds and OtherMode gives -bg, which leaves the clash of modes as the reason for the
// refusal.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CharViewRefusal,
    testing::Values(
        refusal_case{"NoBackground",
                     {"-chars", "q.chr", "out.png"},
                     "zarnit-view: this character screen shows a shared colour: give the one "
                     "that zarnit-fit printed as \"background\" with -bg n"},
        refusal_case{"MulticolorWithoutItsColours",
                     {"-chars", "-mc", "-bg", "0", "-d023", "5", "q.chr", "out.png"},
                     "zarnit-view: this character screen shows a shared colour: give the one "
                     "that zarnit-fit printed as \"d022\" with -d022 n"},
        refusal_case{"EcmWithoutItsFourthBackground",
                     {"-ecm", "-bg", "0", "-d022", "1", "-d023", "5", "q.chr", "out.png"},
                     "zarnit-view: this character screen shows a shared colour: give the one "
                     "that zarnit-fit printed as \"d024\" with -d024 n"},
        refusal_case{"EcmMulticolor",
                     {"-ecm", "-mc", "-bg", "0", "-d022", "1", "-d023", "5", "-d024", "7", "q.chr",
                      "out.png"},
                     "zarnit-view: -ecm takes none of the mode options"},
        refusal_case{"OtherMode",
                     {"-chars", "-fli", "-bg", "0", "q.chr", "out.png"},
                     "zarnit-view: -chars takes only -mc of the mode options"},
        refusal_case{"NotOurProgram",
                     {"other.prg", "out.png"},
                     "other.prg: not a display program of a character screen from zarnit-fit"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharViewRefusal, MissingColorFileIsNamed) {
    scoped_temp_dir dir;
    write_bytes(dir.file("p.chr"), std::vector<std::uint8_t>(16, 0x55));
    write_bytes(dir.file("p.scr"), std::vector<std::uint8_t>(1000, 1));
    // The command names p.scr, and the viewer finds the other files of the set by their shared
    // stem. p.col was not written, so the error must carry that derived name.
    auto run = run_program(ZARNIT_VIEW_BINARY, {"-chars", "-bg", "0", "p.scr", "out.png"},
                           dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "p.col: No such file or directory\n");
}

// Colour RAM 9 makes every cell multicolor: glyph 1's rows of %01010101 show $D022.
TEST(CharView, MulticolorCellsShowTheSharedColours) {
    scoped_temp_dir dir;
    write_bytes(dir.file("m.chr"), std::vector<std::uint8_t>(16, 0x55));
    write_bytes(dir.file("m.scr"), std::vector<std::uint8_t>(1000, 1));
    // Colour 9 is 8 + 1: the 8 marks the cell as multicolor and 1 is its own colour. That colour
    // would need pair %11, which 0x55, four times %01, does not contain.
    write_bytes(dir.file("m.col"), std::vector<std::uint8_t>(1000, 9));
    auto run =
        run_program(ZARNIT_VIEW_BINARY,
                    {"-chars", "-mc", "-bg", "0", "-d022", "2", "-d023", "5", "m.col", "out.png"},
                    dir.path().string());
    // Stops here on failure, since reading out.png makes sense only after a successful run.
    ASSERT_EQ(run.exit_status, 0) << run.err;
    rgb_image shown = read_picture(dir.file("out.png"));
    for (const rgb& pixel : shown.pixels) {
        // ASSERT ends the test at the first wrong pixel; EXPECT would report each one in the
        // picture.
        ASSERT_EQ(pixel, rgb_of_packed(palette[2]));
    }
}

// In ECM a screen code's bits 6-7 choose the background: code $C1 shows glyph 1 over $D024,
// glyph 1 here being rows of %01010101 in colour RAM's colour.
TEST(CharView, EcmCodesChooseTheirBackground) {
    scoped_temp_dir dir;
    // Glyph 0 is empty, so a viewer that picked the wrong glyph would show plain background and
    // fail on the odd columns.
    write_bytes(dir.file("e.chr"),
                {0, 0, 0, 0, 0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55});
    // 0xc1 is %11000001: the top two bits give 3, the fourth background, and the low six bits give
    // glyph 1.
    write_bytes(dir.file("e.scr"), std::vector<std::uint8_t>(1000, 0xc1));
    write_bytes(dir.file("e.col"), std::vector<std::uint8_t>(1000, 2));
    auto run = run_program(
        ZARNIT_VIEW_BINARY,
        {"-ecm", "-bg", "0", "-d022", "1", "-d023", "5", "-d024", "7", "e.scr", "out.png"},
        dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    rgb_image shown = read_picture(dir.file("out.png"));
    for (int x = 0; x < 8; ++x) {
        // In %01010101 the even columns are 0 bits and show the background 7, the odd ones are 1
        // bits and show colour 2.
        EXPECT_EQ(shown.pixels[static_cast<std::size_t>(x)], rgb_of_packed(palette[x % 2 ? 2 : 7]));
    }
}

}  // namespace
}  // namespace zarnit
