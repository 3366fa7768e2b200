// Reading back pictures that already are multicolor character screens, where every cell may
// show several glyphs: each cell's own colour is one of the shared colours, which may repeat
// one another, and the glyph limit is the number of glyphs the screen holds.

#include "fit/glyphs/multicolor_screen_reading.h"

#include <gtest/gtest.h>

#include <set>

#include "fit/glyphs/multicolor_glyph_choice.h"
#include "view/char_renderer.h"

namespace zarnit {
namespace {

struct ambiguous_case {
    const char* name;
    std::array<int, 3> shared;  ///< all 0-7, so that every cell may take any as its own
    int glyphs;
    int row_values;  ///< glyph rows drawn from 0 to row_values - 1
    std::uint32_t seed;
};

// Every glyph used; each cell's colour RAM one of the shared colours, multicolor or not.
char_screen ambiguous_screen(const ambiguous_case& c) {
    std::uint32_t state = c.seed;
    auto next = [&](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    char_screen screen;
    screen.kind = char_screen_kind::multicolor;
    screen.backgrounds = {c.shared[0], c.shared[1], c.shared[2], 0};
    screen.glyphs.resize(static_cast<std::size_t>(c.glyphs));
    for (auto& rows : screen.glyphs) {
        for (auto& row : rows) {
            row = static_cast<std::uint8_t>(next(static_cast<std::uint32_t>(c.row_values)));
        }
    }
    for (std::size_t cell = 0; cell < screen.codes.size(); ++cell) {
        screen.codes[cell] = static_cast<std::uint8_t>(
            cell < screen.glyphs.size() ? cell : next(static_cast<std::uint32_t>(c.glyphs)));
        screen.colors[cell] =
            static_cast<std::uint8_t>(c.shared[next(3)] + (next(4) ? multicolor_cell_flag : 0));
    }
    return screen;
}

class AmbiguousMulticolorScreen : public testing::TestWithParam<ambiguous_case> {};

TEST_P(AmbiguousMulticolorScreen, ReadsBackWithinItsGlyphs) {
    const ambiguous_case& c = GetParam();
    indexed_image picture = render_char_screen(ambiguous_screen(c));
    std::optional<char_screen> read = exact_multicolor_char_screen(picture, c.glyphs);
    ASSERT_TRUE(read.has_value());
    EXPECT_LE(read->glyphs.size(), static_cast<std::size_t>(c.glyphs));
    indexed_image shown = render_char_screen(*read);
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            ASSERT_EQ(shown.at(x, y), picture.at(x, y)) << "at " << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, AmbiguousMulticolorScreen,
    testing::Values(ambiguous_case{"DistinctColors", {0, 2, 5}, 256, 256, 9},
                    ambiguous_case{"FewRowShapes", {4, 3, 1}, 256, 4, 1},
                    ambiguous_case{"BackgroundIsD022", {0, 0, 6}, 200, 256, 1},
                    ambiguous_case{"BackgroundIsD023", {2, 4, 2}, 168, 256, 1},
                    ambiguous_case{"D022IsD023", {0, 4, 4}, 200, 256, 1},
                    ambiguous_case{"D022IsD023OverAnotherBackground", {5, 7, 7}, 150, 256, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
