// The character screen's files: written in code and cell order, read back, and refused
// when they cannot be a screen.

#include "formats/char_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// Cells alternate between the two glyphs and run through all 16 colours, so a swapped cell order
// or a lost colour bit shows up when the files are compared.
char_screen two_glyph_screen() {
    char_screen screen;
    screen.glyphs = {{1, 2, 3, 4, 5, 6, 7, 8}, {0xff, 0, 0xff, 0, 0xff, 0, 0xff, 0}};
    for (int cell = 0; cell < screen_cells; ++cell) {
        screen.codes[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(cell % 2);
        screen.colors[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(cell % 16);
    }
    return screen;
}

// Takes one screen through all three files and back. The glyph file is the glyphs laid end to end,
// 2 x 8 = 16 bytes, so byte 8 is the first row of glyph 1.
TEST(CharFiles, WriteAndReadBack) {
    scoped_temp_dir dir;
    char_screen screen = two_glyph_screen();
    std::vector<std::uint8_t> glyphs = glyph_file_bytes(screen);
    ASSERT_EQ(glyphs.size(), 16u);
    EXPECT_EQ(glyphs[8], 0xff);
    write_bytes(dir.file("pic.chr"), glyphs);
    write_bytes(dir.file("pic.scr"), screen_file_bytes(screen));
    std::vector<std::uint8_t> colors = color_file_bytes(screen);
    // The colour RAM's high nibble is not stored; a file that has one shows the low one.
    colors[3] |= 0xf0;
    // Cell 3 has colour 3, so its byte is now 0xf3 and must still read back as 3.
    write_bytes(dir.file("pic.col"), colors);
    // The backgrounds come from the caller's argument, not from the three files, which is why 6 is
    // expected below whatever the written screen held.
    char_screen read = read_char_files(char_files_beside(dir.file("pic.scr")),
                                       char_screen_kind::hires, {6, 0, 0, 0});
    EXPECT_EQ(read.glyphs, screen.glyphs);
    EXPECT_EQ(read.codes, screen.codes);
    EXPECT_EQ(read.colors, screen.colors);
    EXPECT_EQ(read.backgrounds[0], 6);
}

// An extension is replaced whatever its case, and a path without one gets all three added.
TEST(CharFiles, NamesBesideAnyOfTheThreeOrTheBase) {
    for (const char* given : {"a/pic.chr", "a/pic.SCR", "a/pic.col", "a/pic"}) {
        SCOPED_TRACE(given);
        char_file_names names = char_files_beside(given);
        EXPECT_EQ(names.glyphs, "a/pic.chr");
        EXPECT_EQ(names.codes, "a/pic.scr");
        EXPECT_EQ(names.colors, "a/pic.col");
    }
    // The dot here belongs to the folder. Cutting at the last dot of the whole path would give
    // a.chr.
    EXPECT_EQ(char_files_beside("a.b/pic").glyphs, "a.b/pic.chr");
}

// Sizes and contents for one set of files, together with the exact complaint expected. Each case
// spoils one thing and leaves the rest valid, so the message can be tied to its cause.
struct bad_files_case {
    const char* name;
    std::size_t glyph_bytes;
    std::size_t code_bytes;
    std::size_t color_bytes;
    int code;  ///< every screen code
    char_screen_kind kind;
    const char* message;  ///< after the folder
};

class ReadCharFiles : public testing::TestWithParam<bad_files_case> {};

// Writes the three files at the sizes given, then compares the whole message. The folder is put in
// front at run time because the temporary directory's path is not known beforehand.
TEST_P(ReadCharFiles, RefusesFilesThatHoldNoScreen) {
    const bad_files_case& c = GetParam();
    scoped_temp_dir dir;
    write_bytes(dir.file("p.chr"), std::vector<std::uint8_t>(c.glyph_bytes, 0x55));
    // Every cell gets the same code, so a code without a glyph is already wrong at cell 0, the
    // cell the messages name.
    write_bytes(dir.file("p.scr"),
                std::vector<std::uint8_t>(c.code_bytes, static_cast<std::uint8_t>(c.code)));
    write_bytes(dir.file("p.col"), std::vector<std::uint8_t>(c.color_bytes, 1));
    std::string folder = dir.path().string() + "/";
    EXPECT_THAT(
        [&] {
            read_char_files(char_files_beside(dir.file("p")), c.kind, {0, 0, 0, 0});
        },
        testing::ThrowsMessage<error>(testing::StrEq(folder + c.message)));
}

// The sizes sit just past the limits: 12 bytes are one and a half glyphs, and 2056 are 257 glyphs
// of 8. Files that are too long are reported as "more" without a count. With 16 glyph bytes only
// codes 0 and 1 have a glyph, so 2 is the first to fail. An ECM code keeps the glyph in its low
// six bits and the background in the top two, so 0x41 asks for glyph 1 where 8 bytes hold only
// glyph 0.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadCharFiles,
    testing::Values(bad_files_case{"NoGlyphs", 0, 1000, 1000, 0, char_screen_kind::hires,
                                   "p.chr: expected 1 to 256 glyphs of 8 bytes, found 0 bytes"},
                    bad_files_case{"PartGlyph", 12, 1000, 1000, 0, char_screen_kind::hires,
                                   "p.chr: expected 1 to 256 glyphs of 8 bytes, found 12 bytes"},
                    bad_files_case{"TooManyGlyphs", 2056, 1000, 1000, 0, char_screen_kind::hires,
                                   "p.chr: expected 1 to 256 glyphs of 8 bytes, found more bytes"},
                    bad_files_case{"ShortScreen", 8, 999, 1000, 0, char_screen_kind::hires,
                                   "p.scr: expected 1000 bytes, found 999"},
                    bad_files_case{"LongColors", 8, 1000, 1001, 0, char_screen_kind::hires,
                                   "p.col: expected 1000 bytes, found more"},
                    bad_files_case{"CodeWithoutGlyph", 16, 1000, 1000, 2, char_screen_kind::hires,
                                   "p.scr: cell 0 shows glyph 2, but the glyph file holds 2"},
                    // In ECM code 0x41 shows glyph 1 (over $D022).
                    bad_files_case{"ExtendedBackgroundCode", 8, 1000, 1000, 0x41,
                                   char_screen_kind::ecm,
                                   "p.scr: cell 0 shows glyph 1, but the glyph file holds 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
