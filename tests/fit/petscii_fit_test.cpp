// zarnit-fit -petscii end to end: the screen is made of the font's glyphs, its files and its
// PETSCII stream show the fitted picture, and bad fonts and options are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/char_screen.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"
#include "view/char_renderer.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_program;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// A font of our own: 128 glyphs of scattered bits, an empty glyph at code 32 and its
// reversed twins at 128-255, as the machine's sets have them.
std::vector<std::uint8_t> own_font(std::uint32_t seed) {
    // 256 glyphs of 8 rows make 2048 bytes, one byte per row, with glyph n starting at byte n * 8.
    std::vector<std::uint8_t> font(2048);
    std::uint32_t state = seed;
    for (int code = 0; code < 128; ++code) {
        for (int row = 0; row < 8; ++row) {
            // Unsigned arithmetic wraps at 32 bits, so one seed gives the same font on every run.
            // The state also advances for the empty glyph, whose rows simply discard the value.
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods.
            std::uint8_t bits = code == 32 ? 0 : static_cast<std::uint8_t>(state >> 24);
            font[static_cast<std::size_t>(code * 8 + row)] = bits;
            // Row 2 of code 1 lies at byte 10 and its reversed twin at byte 1034, in glyph 129.
            // The empty glyph 32 thus gets a solid twin at code 160.
            font[static_cast<std::size_t>((code + 128) * 8 + row)] =
                static_cast<std::uint8_t>(~bits);
        }
    }
    return font;
}

// The screen codes and colours that a PETSCII stream prints from the top left corner, and
// whether it switches the machine to the lower-case half of its character set.
struct printed_screen {
    // Runs parallel to the colours: every printed character appends one entry to each, so an index
    // is a cell counted row by row.
    std::vector<std::uint8_t> codes;
    std::vector<std::uint8_t> colors;
    bool lower_case = false;
};

// Plays the stream as a small state machine: control codes change the colour, the reverse flag or
// the character set and print nothing, while any other byte becomes one cell. Cursor movements and
// returns are not understood, so a stream that contains one fails the check for a printable code.
printed_screen read_petscii_stream(const std::vector<std::uint8_t>& stream) {
    // The position in the table is the colour number: 0x1c stands at index 2 and so selects colour
    // 2. None of these bytes is also one of the other controls handled below.
    const std::uint8_t color_codes[16] = {0x90, 0x05, 0x1c, 0x9f, 0x9c, 0x1e, 0x1f, 0x9e,
                                          0x81, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0x9b};
    printed_screen out;
    int color = 14;  // the machine's text colour after a reset
    bool reverse = false;
    for (std::uint8_t c : stream) {
        int new_color = -1;
        for (int i = 0; i < 16; ++i) {
            if (color_codes[i] == c) {
                new_color = i;
            }
        }
        if (new_color >= 0) {
            color = new_color;
        } else if (c == 0x12) {
            reverse = true;
        } else if (c == 0x92) {
            reverse = false;
        } else if (c == 0x93) {
            // Clearing drops the cells printed so far but leaves the current colour, the reverse
            // flag and the character set as they are.
            out.codes.clear();
            out.colors.clear();
        } else if (c == 0x0e || c == 0x8e) {
            out.lower_case = c == 0x0e;
        } else {
            // The codes the keyboard types: readers of these streams do not all know the
            // machine's mirrors of $C0-$DF at $60-$7F.
            int code = c >= 0x20 && c < 0x40   ? c
                       : c >= 0x40 && c < 0x60 ? c - 0x40
                       : c >= 0xa0 && c < 0xc0 ? c - 0x40
                       : c >= 0xc0 && c < 0xe0 ? c - 0x80
                                               : -1;
            // The four ranges together cover screen codes 0-127 once each: 0x41 gives 1, 0x31
            // stays 0x31, 0xc1 gives 0x41 and 0xa1 gives 0x61.
            EXPECT_GE(code, 0) << "no printable code: " << static_cast<int>(c);
            // Reverse selects the twin in the upper half of the set, so 0x41 printed in reverse is
            // code 129.
            out.codes.push_back(static_cast<std::uint8_t>(code + (reverse ? 128 : 0)));
            out.colors.push_back(static_cast<std::uint8_t>(color));
        }
    }
    return out;
}

// Turns the background that the fit reports into the viewer's option. The label is 12 characters
// long and must be present in the output; stoi stops at the first character after the digits, so
// "background: 6" and a newline give "-bg" and "6".
std::vector<std::string> view_colors(const std::string& printed) {
    std::size_t at = printed.find("background: ");
    return {"-bg", std::to_string(std::stoi(printed.substr(at + 12)))};
}

// The options come first on the command line, ahead of the font and the file names that all cases
// share.
struct font_case {
    const char* name;
    std::vector<std::string> options;
    bool rom;                ///< the font file is a 4096-byte ROM image of two sets
    std::size_t half_start;  ///< where in the file the set used starts
};

class PetsciiFit : public testing::TestWithParam<font_case> {};

// Compares the fit's own picture with three other routes to the same screen: the character files
// shown by the viewer, the program shown by the viewer, and the stream decoded here.
TEST_P(PetsciiFit, FilesStreamAndProgramShowTheFittedPicture) {
    const font_case& c = GetParam();
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(400, 300, 7));
    std::vector<std::uint8_t> font = own_font(1);
    if (c.rom) {
        // Another seed makes the two halves differ, so a fit that took the wrong half would fail
        // the comparison with out.chr.
        std::vector<std::uint8_t> second = own_font(2);
        font.insert(font.end(), second.begin(), second.end());
    }
    write_bytes(dir.file("font.bin"), font);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--font", "font.bin", "in.png", "out.png", "out.chr", "out.scr",
                             "out.col", "out.seq", "out.prg"});
    // Runs inside the temporary directory, which is why the arguments can be bare file names.
    // Everything after this reads the files it writes, so a failure ends the test here.
    auto fit = run_program(ZARNIT_FIT_BINARY, args, dir.path().string());
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    // The glyphs are the font's half asked for, whole, in code order.
    std::vector<std::uint8_t> set(font.begin() + static_cast<std::ptrdiff_t>(c.half_start),
                                  font.begin() + static_cast<std::ptrdiff_t>(c.half_start + 2048));
    EXPECT_EQ(file_bytes(dir.file("out.chr")), set);
    std::vector<std::string> view = {"-chars"};
    for (const std::string& option : view_colors(fit.out)) {
        view.push_back(option);
    }
    view.insert(view.end(), {"out.chr", "files.png"});
    auto files = run_program(ZARNIT_VIEW_BINARY, view, dir.path().string());
    ASSERT_EQ(files.exit_status, 0) << files.err;
    auto program = run_program(ZARNIT_VIEW_BINARY, {"out.prg", "program.png"}, dir.path().string());
    ASSERT_EQ(program.exit_status, 0) << program.err;
    rgb_image fitted = read_picture(dir.file("out.png"));
    EXPECT_EQ(read_picture(dir.file("files.png")).pixels, fitted.pixels);
    EXPECT_EQ(read_picture(dir.file("program.png")).pixels, fitted.pixels);
    printed_screen printed = read_petscii_stream(file_bytes(dir.file("out.seq")));
    std::vector<std::uint8_t> codes = file_bytes(dir.file("out.scr"));
    // Comparing whole vectors also compares their lengths: the stream must print every cell of the
    // screen, the last one included, and nothing more.
    EXPECT_EQ(printed.codes, codes);
    EXPECT_EQ(printed.colors, file_bytes(dir.file("out.col")));
    EXPECT_EQ(printed.lower_case, c.half_start != 0);
    // The screen uses codes of every quarter of the set, so each kind of code is read back.
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Masking with 0x7f drops the reverse bit and the shift leaves the quarter: code 0xc1
        // becomes 0x41, then 2. Each quarter corresponds to one of the ranges that the stream
        // reader translates.
        EXPECT_TRUE(std::any_of(codes.begin(), codes.end(),
                                [&](std::uint8_t code) { return (code & 0x7f) >> 5 == quarter; }))
            << "no code in quarter " << quarter;
    }
}

// The second case names no half and expects the set at byte 0, which pins upper as the default for
// a ROM image.
INSTANTIATE_TEST_SUITE_P(
    Fonts, PetsciiFit,
    testing::Values(font_case{"GlyphSet", {"-petscii"}, false, 0},
                    font_case{"RomUpperHalf", {"-petscii"}, true, 0},
                    font_case{"RomLowerHalf", {"-petscii", "--font-half", "lower"}, true, 2048}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture that already is a screen of the font's glyphs, mostly empty cells over its
// background, in any colours (the background's among them): the fit finds that background
// and the picture passes unchanged.
class PetsciiScreen : public testing::TestWithParam<int> {};

TEST_P(PetsciiScreen, PassesUnchangedOverItsBackground) {
    int background = GetParam();
    std::vector<std::uint8_t> font = own_font(1);
    char_screen screen;
    screen.backgrounds[0] = background;
    screen.glyphs.resize(256);
    for (std::size_t code = 0; code < screen.glyphs.size(); ++code) {
        std::copy_n(font.begin() + static_cast<std::ptrdiff_t>(code * glyph_bytes), glyph_bytes,
                    screen.glyphs[code].begin());
    }
    std::uint32_t state = 5;
    for (int cell = 0; cell < screen_cells; ++cell) {
        state = state * 1664525u + 1013904223u;
        std::size_t at = static_cast<std::size_t>(cell);
        // A top byte below 180 picks the empty glyph, about 70 percent of the cells; the others
        // take bits 8-15 as their code. Empty cells show nothing but the background, which makes
        // it the prevailing colour.
        screen.codes[at] = static_cast<std::uint8_t>(state >> 24 < 180 ? 32 : state >> 8);
        // Bits 4-7 give a colour from 0 to 15. Where it equals the background, the cell looks
        // blank whatever its glyph, so the picture alone does not reveal its code.
        screen.colors[at] = static_cast<std::uint8_t>(state >> 4 & 15);
    }
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), palette_colors(render_char_screen(screen)));
    write_bytes(dir.file("font.bin"), font);
    auto fit =
        run_program(ZARNIT_FIT_BINARY, {"-petscii", "--font", "font.bin", "in.png", "out.png"},
                    dir.path().string());
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    // The whole output is compared, so the background line must be the only thing printed.
    EXPECT_EQ(fit.out, "background: " + std::to_string(background) + "\n");
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, read_picture(dir.file("in.png")).pixels);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, PetsciiScreen, testing::Values(0, 11, 14));

// The message is what follows the program's name on the error output, and the font size is the
// length in bytes of the font.bin written for the case.
struct refusal_case {
    const char* name;
    std::vector<std::string> args;
    std::size_t font_size;
    const char* message;
};

class PetsciiRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(PetsciiRefusal, NamesTheOptionOrFileBeforeWriting) {
    const refusal_case& c = GetParam();
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(32, 20, 1));
    // The file is there in every case, even where the arguments do not mention it: NoFont is
    // refused although a font of valid size lies in the directory.
    write_bytes(dir.file("font.bin"), std::vector<std::uint8_t>(c.font_size, 0x18));
    auto fit = run_program(ZARNIT_FIT_BINARY, c.args, dir.path().string());
    EXPECT_EQ(fit.exit_status, 2);
    EXPECT_EQ(fit.err, std::string("zarnit-fit: ") + c.message + "\n");
    // Every case names first.png as its first output, so its absence shows that the refusal came
    // before that picture was written.
    EXPECT_FALSE(file_exists(dir.file("first.png")));
}

// Each case breaks one rule and keeps the rest valid, so that only the expected message can apply.
// UnknownHalf, for example, uses a 4096-byte font, which really has two halves, while the last
// three cases vary nothing but the font's size.
INSTANTIATE_TEST_SUITE_P(
    Options, PetsciiRefusal,
    testing::Values(
        refusal_case{"NoFont",
                     {"-petscii", "in.png", "first.png"},
                     2048,
                     "-petscii needs the machine's character set: give it with --font FILE"},
        refusal_case{"FontOfAnotherMode",
                     {"-chars", "--font", "font.bin", "in.png", "first.png"},
                     2048,
                     "option --font applies to the -petscii mode only"},
        refusal_case{"GlyphLimit",
                     {"-petscii", "--font", "font.bin", "--chars", "8", "in.png", "first.png"},
                     2048,
                     "option --chars: the -petscii mode shows the 256 glyphs of --font"},
        refusal_case{
            "UnknownHalf",
            {"-petscii", "--font", "font.bin", "--font-half", "middle", "in.png", "first.png"},
            4096,
            "option --font-half expects upper or lower, not 'middle'"},
        refusal_case{"StreamOfAnotherMode",
                     {"-chars", "in.png", "first.png", "out.seq"},
                     2048,
                     "out.seq: PETSCII streams (.seq) hold the -petscii mode, not pictures of "
                     "the -chars mode"},
        refusal_case{"ShortFont",
                     {"-petscii", "--font", "font.bin", "in.png", "first.png"},
                     1000,
                     "font.bin: expected a character ROM image of 4096 bytes or 256 glyphs of "
                     "2048 bytes, found 1000 bytes"},
        refusal_case{"LongFont",
                     {"-petscii", "--font", "font.bin", "in.png", "first.png"},
                     8192,
                     "font.bin: expected a character ROM image of 4096 bytes or 256 glyphs of "
                     "2048 bytes, found more bytes"},
        refusal_case{"EmptyFont",
                     {"-petscii", "--font", "font.bin", "in.png", "first.png"},
                     0,
                     "font.bin: expected a character ROM image of 4096 bytes or 256 glyphs of "
                     "2048 bytes, found 0 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
