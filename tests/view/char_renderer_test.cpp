// What the machine shows of a character screen in each of its kinds.

#include "view/char_renderer.h"

#include <gtest/gtest.h>

namespace zarnit {
namespace {

// A screen whose first cell shows glyph 0: row 0 is %11100100, the other rows empty.
char_screen first_cell_screen(char_screen_kind kind, int code, int color) {
    char_screen screen;
    screen.kind = kind;
    screen.glyphs.resize(64);
    screen.glyphs[0] = {0xe4, 0, 0, 0, 0, 0, 0, 0};
    screen.codes[0] = static_cast<std::uint8_t>(code);
    screen.colors[0] = static_cast<std::uint8_t>(color);
    screen.backgrounds = {6, 2, 5, 7};
    return screen;
}

std::string first_row(const indexed_image& picture) {
    std::string row;
    for (int x = 0; x < 8; ++x) {
        row += "0123456789abcdef"[picture.at(x, 0)];
    }
    return row;
}

struct kind_case {
    const char* name;
    char_screen_kind kind;
    int code;
    int color;
    const char* row;  ///< the first cell's top row as the machine shows it
    int below;        ///< the colour of its empty second row
};

class RenderCharScreen : public testing::TestWithParam<kind_case> {};

TEST_P(RenderCharScreen, ShowsTheFirstCellsTopRow) {
    const kind_case& c = GetParam();
    indexed_image shown = render_char_screen(first_cell_screen(c.kind, c.code, c.color));
    ASSERT_EQ(shown.width(), 320);
    ASSERT_EQ(shown.height(), 200);
    EXPECT_EQ(first_row(shown), c.row);
    EXPECT_EQ(shown.at(0, 1), c.below);
    // The other cells show code 0 as a hires glyph in colour 0 over the first background.
    EXPECT_EQ(shown.at(8, 0), 0);
    EXPECT_EQ(shown.at(319, 199), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, RenderCharScreen,
    testing::Values(kind_case{"Hires", char_screen_kind::hires, 0, 14, "eee66e66", 6},
                    // Colour RAM 8-15: bit pairs %11 %10 %01 %00 show the cell's colour 0-7, $D023,
                    // $D022 and the background, each two pixels wide.
                    kind_case{"MulticolorCell", char_screen_kind::multicolor, 0, 11, "33552266", 6},
                    // Colour RAM below 8: a hires cell in its colour 0-7.
                    kind_case{"HiresCellAmongMulticolor", char_screen_kind::multicolor, 0, 3,
                              "33366366", 6},
                    // ECM: code 0x80 shows glyph 0 over the third background ($D023).
                    kind_case{"ExtendedBackground", char_screen_kind::ecm, 0x80, 1, "11155155", 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RenderCharScreen, CodePastTheLastGlyphShowsAnEmptyGlyph) {
    char_screen screen = first_cell_screen(char_screen_kind::hires, 200, 1);
    EXPECT_EQ(first_row(render_char_screen(screen)), "66666666");
}

}  // namespace
}  // namespace zarnit
