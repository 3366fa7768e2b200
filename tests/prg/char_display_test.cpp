// The display program of a character screen, assembled by the real acme, holds the screen
// where zarnit-view reads it back. What the machine shows of it is checked in the emulator
// (tests/emulator, the Emulator.Chars cases).

#include "prg/char_display.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"

namespace zarnit {
namespace {

// parent_path() drops the trailing slash, so it is put back here for callers that append a file
// name.
std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

// Needs a glyph_count from 1 to 256: the codes are taken modulo it, and the first glyph byte would
// repeat beyond 256. That byte counts up while the last counts down, so no two glyphs are equal
// and a swapped or reversed glyph shows.
char_screen screen_of(char_screen_kind kind, int glyph_count) {
    char_screen screen;
    screen.kind = kind;
    for (int g = 0; g < glyph_count; ++g) {
        screen.glyphs.push_back({static_cast<std::uint8_t>(g), 0x81, 0x42, 0x24, 0x18, 0x24, 0x42,
                                 static_cast<std::uint8_t>(255 - g)});
    }
    for (int cell = 0; cell < screen_cells; ++cell) {
        // The step of 7 shares no factor with the counts used here, so the codes pass through
        // every glyph before one repeats: with 3 glyphs they run 0, 1, 2, 0.
        screen.codes[static_cast<std::size_t>(cell)] =
            static_cast<std::uint8_t>(cell * 7 % glyph_count);
        screen.colors[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(cell % 16);
    }
    // Four different values, so a mixed-up order fails the comparison.
    screen.backgrounds = {6, 2, 5, 7};
    return screen;
}

struct program_case {
    const char* name;
    char_screen_kind kind;
    int glyphs;
};

class CharDisplayProgram : public testing::TestWithParam<program_case> {};

TEST_P(CharDisplayProgram, HoldsTheScreenWhereItIsReadBack) {
    char_screen screen = screen_of(GetParam().kind, GetParam().glyphs);
    std::vector<std::uint8_t> program = make_char_display_program(screen, 11, tool_dir(), "out.prg");
    // The size is the same for 1 glyph as for 256. It is asserted because the next lines index
    // into the program.
    ASSERT_EQ(program.size(), char_program_size);
    // The load address, low byte first: 0x0801.
    EXPECT_EQ(program[0], 0x01);
    EXPECT_EQ(program[1], 0x08);
    int border = 0;
    char_screen read = read_char_display_program(program, "x.prg", border);
    EXPECT_EQ(border, 11);
    EXPECT_EQ(read.kind, screen.kind);
    EXPECT_EQ(read.glyphs, screen.glyphs);
    EXPECT_EQ(read.codes, screen.codes);
    EXPECT_EQ(read.colors, screen.colors);
    EXPECT_EQ(read.backgrounds, screen.backgrounds);
}

// One glyph and 256 are the ends of the range; extended background mode leaves six bits of a code
// for the glyph, hence 64.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CharDisplayProgram,
    testing::Values(program_case{"OneGlyph", char_screen_kind::hires, 1},
                    program_case{"FullSet", char_screen_kind::hires, 256},
                    program_case{"Multicolor", char_screen_kind::multicolor, 100},
                    program_case{"ExtendedBackground", char_screen_kind::ecm, 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CharDisplayProgram, RefusesOtherPrograms) {
    std::vector<std::uint8_t> program =
        make_char_display_program(screen_of(char_screen_kind::hires, 3), 0, tool_dir(), "out.prg");
    int border = 0;
    // Empty, the load address alone, and one byte short.
    for (std::size_t cut : {std::size_t{0}, std::size_t{2}, program.size() - 1}) {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> other(program.begin(),
                                        program.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THAT([&] { read_char_display_program(other, "x.prg", border); },
                    testing::ThrowsMessage<error>(testing::StrEq(
                        "x.prg: not a display program of a character screen from zarnit-fit")));
    }
    // The length is right again here, so the content must cause the refusal. The 2 skips the load
    // address in front of the program's bytes.
    program[char_program_table - char_program_load + 2] = 'z';
    EXPECT_THROW(read_char_display_program(program, "x.prg", border), error);
}

}  // namespace
}  // namespace zarnit
