// zarnit-fit's character modes end to end: the files it writes show, in zarnit-view, the
// picture it wrote; a picture that already is a character screen passes unchanged; what
// cannot be done is refused before any file is written.

#include "fit/char_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/parallel_tasks.h"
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

// The program runs inside the test's temporary directory, so the tests pass bare file names and
// read the results back through dir.file(). The caller must keep `dir` alive until it has read
// them.
testing_support::run_result run_fit(const std::vector<std::string>& args,
                                    const scoped_temp_dir& dir) {
    return run_program(ZARNIT_FIT_BINARY, args, dir.path().string());
}

// Given the same directory as run_fit, this finds the files that the fit left there by their bare
// names.
testing_support::run_result run_view(const std::vector<std::string>& args,
                                     const scoped_temp_dir& dir) {
    return run_program(ZARNIT_VIEW_BINARY, args, dir.path().string());
}

// The shared colours as zarnit-fit prints them ("background: 6\n", "d022: 2\n", ...), as
// zarnit-view's options.
std::vector<std::string> view_colors(const std::string& printed) {
    // Each round of the loop reads a name and a value, and stops at the end of the text. The name
    // loses its colon and gains a dash, except that "background:" becomes "-bg": "background:
    // 6\nd022: 10\n" gives -bg 6 -d022 10. Values are handed on as text, and an empty output gives
    // no options.
    std::vector<std::string> options;
    std::istringstream lines(printed);
    for (std::string name, value; lines >> name >> value;) {
        options.push_back(name == "background:" ? "-bg" : "-" + name.substr(0, name.size() - 1));
        options.push_back(value);
    }
    return options;
}

// Codes are numbered as the screen first shows them: every glyph is used, none twice.
void expect_codes_in_first_use_order(const std::vector<std::uint8_t>& codes,
                                     std::size_t glyph_count) {
    // `next` is the lowest code not seen so far. The codes 0, 1, 0, 2 pass and leave it at 3,
    // while 0, 2 fails because 2 came before 1. It is an int because 256 glyphs bring it to 256,
    // which a byte cannot hold. The assertion in the loop ends only this helper, and the calling
    // test goes on.
    int next = 0;
    for (std::uint8_t code : codes) {
        ASSERT_LE(code, next);
        if (code == next) {
            ++next;
        }
    }
    EXPECT_EQ(static_cast<std::size_t>(next), glyph_count);
}

// `options` go to zarnit-fit ahead of the file names. `most_glyphs` is the upper bound checked on
// out.chr and must agree with them: the number after --chars, or the mode's own maximum where that
// option is absent.
struct limit_case {
    const char* name;
    std::vector<std::string> options;
    std::size_t most_glyphs;
};

class CharFitRoundTrip : public testing::TestWithParam<limit_case> {};

// A photo-like picture, scaled: the files read back by zarnit-view give the fitted picture
// pixel for pixel, within the glyph limit.
TEST_P(CharFitRoundTrip, ViewOfTheFilesIsTheFittedPicture) {
    // The fit writes its own view of the result, out.png, beside the machine files. The
    // comparisons are against that picture and not against in.png, because a photo cannot survive
    // the fit unchanged; what must hold is that the files show what the program says they show.
    const limit_case& c = GetParam();
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(400, 300, 5));
    std::vector<std::string> args = c.options;
    args.insert(args.end(),
                {"in.png", "out.png", "out.chr", "out.scr", "out.col", "out.prg", "out.d64"});
    auto fit = run_fit(args, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    auto given = [&](const char* option) {
        return std::find(c.options.begin(), c.options.end(), option) != c.options.end();
    };
    // The viewer needs the same mode as the fit, but not its other options: --chars and --dither
    // shape only the fitting. The mode goes first here even where the case lists -mc before
    // -chars.
    std::vector<std::string> view = {given("-ecm") ? "-ecm" : "-chars"};
    if (given("-mc")) {
        view.push_back("-mc");
    }
    // The shared colours are taken from what the fit printed, so this also checks that the printed
    // values are the ones the files were made for. A wrong value would show as differing pixels.
    for (const std::string& option : view_colors(fit.out)) {
        view.push_back(option);
    }
    view.insert(view.end(), {"out.chr", "shown.png"});
    auto shown = run_view(view, dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(read_picture(dir.file("shown.png")).pixels, read_picture(dir.file("out.png")).pixels);
    std::vector<std::uint8_t> glyphs = file_bytes(dir.file("out.chr"));
    // A glyph is 8 bytes, one for each pixel row, so 16 glyphs allow at most 128 bytes. The screen
    // below has one code for each of its 40 x 25 cells, 1000 in all.
    EXPECT_EQ(glyphs.size() % 8, 0u);
    EXPECT_LE(glyphs.size(), c.most_glyphs * 8);
    std::vector<std::uint8_t> codes = file_bytes(dir.file("out.scr"));
    ASSERT_EQ(codes.size(), 1000u);
    if (given("-ecm")) {
        // Bits 6-7 choose the background, the rest the glyph.
        for (std::uint8_t& code : codes) {
            // The background bits must go before the order check: code 0x45 is glyph 5 over
            // background 1, and taken whole it would count as glyph 69 and break the sequence.
            code &= 0x3f;
        }
    }
    expect_codes_in_first_use_order(codes, glyphs.size() / 8);
    for (std::uint8_t color : file_bytes(dir.file("out.col"))) {
        ASSERT_LT(color, 16);
    }
    // The display program shows the same screen.
    auto program = run_view({"out.prg", "program.png"}, dir);
    ASSERT_EQ(program.exit_status, 0) << program.err;
    EXPECT_EQ(read_picture(dir.file("program.png")).pixels,
              read_picture(dir.file("out.png")).pixels);
}

// The bounds without --chars follow from the screen code: 8 bits select one of 256 glyphs, and in
// ECM two of them select the background, which leaves 6 bits for 64 glyphs. The one-glyph cases
// are the smallest limit allowed, where the cells can differ by their colours but not by their
// shape.
INSTANTIATE_TEST_SUITE_P(
    Limits, CharFitRoundTrip,
    testing::Values(limit_case{"Default", {"-chars"}, 256},
                    limit_case{"SixteenGlyphs", {"-chars", "--chars", "16"}, 16},
                    limit_case{"OneGlyph", {"-chars", "--chars", "1"}, 1},
                    limit_case{"Ordered", {"-chars", "--dither", "bayer4"}, 256},
                    limit_case{"Multicolor", {"-chars", "-mc"}, 256},
                    limit_case{"MulticolorSixteenGlyphs", {"-mc", "-chars", "--chars", "16"}, 16},
                    limit_case{"MulticolorOneGlyph", {"-chars", "-mc", "--chars", "1"}, 1},
                    limit_case{"Ecm", {"-ecm"}, 64},
                    limit_case{"EcmEightGlyphs", {"-ecm", "--chars", "8"}, 8}),
    [](const auto& info) { return std::string(info.param.name); });

// A 320 x 200 screen of a few glyphs in several colours over blue.
indexed_image screen_picture() {
    const std::uint8_t shapes[3][8] = {{0x18, 0x3c, 0x7e, 0xff, 0xff, 0x7e, 0x3c, 0x18},
                                       {0xff, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xff},
                                       {0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55, 0xaa, 0x55}};
    indexed_image picture(320, 200, 6);
    for (int cell = 0; cell < 1000; ++cell) {
        // The shapes repeat every five cells as 0, 2, 4, 1, 3, so three cells in five draw
        // something. The inner loop's test of `shape` keeps 3 and 4 from reading beyond the table.
        int shape = cell * 7 % 5;  // 3 and 4 stay empty
        // The colour is 6, the background's, whenever the cell number is 2 modulo 16. Cell 18, for
        // example, draws shape 1 in colour 6 and so ends up as an empty cell.
        int color = cell * 3 % 16;
        for (int y = 0; y < 8 && shape < 3; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost pixel. Cells run along the rows of 40, so cell 41 is
                // column 1 of row 1 and starts at pixel (8, 8).
                if ((shapes[shape][y] >> (7 - x)) & 1) {
                    picture.set(cell % 40 * 8 + x, cell / 40 * 8 + y, color);
                }
            }
        }
    }
    return picture;
}

TEST(CharFit, CharacterScreenPassesUnchanged) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), palette_colors(screen_picture()));
    auto fit = run_fit({"-chars", "in.png", "out.png", "out.chr", "out.scr", "out.col"}, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    // Hires characters share a single colour, so one line is printed. It must name 6 even though
    // the other colours of the palette appear in the picture too.
    EXPECT_EQ(fit.out, "background: 6\n");
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, read_picture(dir.file("in.png")).pixels);
    // The three shapes, their colours' cells and an empty glyph: a solid cell of colour 6
    // is the background.
    EXPECT_LE(file_bytes(dir.file("out.chr")).size(), 4u * 8);
    auto shown = run_view({"-chars", "-bg", "6", "out.scr", "shown.png"}, dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(read_picture(dir.file("shown.png")).pixels, read_picture(dir.file("in.png")).pixels);
}

// The same picture with more glyphs than allowed is fitted like any picture.
TEST(CharFit, CharacterScreenOverTheLimitIsFitted) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), palette_colors(screen_picture()));
    // Three shapes cannot fit into two glyphs, so an unchanged picture is out of reach. The test
    // asks only that the run succeeds and keeps to the limit of 16 bytes.
    auto fit = run_fit({"-chars", "--chars", "2", "in.png", "out.chr"}, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    EXPECT_LE(file_bytes(dir.file("out.chr")).size(), 2u * 8);
}

// With at most 16 glyphs a screen has at most 256 distinct cells, colours included, so its
// picture converts in zarnit's unique-cells path, whose files show it unchanged.
TEST(CharFit, SixteenGlyphsConvertWithUniqueCells) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), testing_support::photo_like_picture(320, 200, 3));
    // The background is one for the whole screen, so a cell's look depends on its glyph and its
    // colour alone: 16 glyphs in 16 colours give the 256. A higher limit here would void that
    // bound.
    auto fit = run_fit({"-chars", "--chars", "16", "in.png", "out.png"}, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    auto converted = testing_support::run_zarnit({"-h", "-u", "out.png"}, dir.path().string());
    ASSERT_EQ(converted.exit_status, 0) << converted.err;
    auto shown = run_view({"-h", "-u", "out.png", "shown.png"}, dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(read_picture(dir.file("shown.png")).pixels, read_picture(dir.file("out.png")).pixels);
}

TEST(CharFit, SameOnAnyNumberOfThreads) {
    rgb_image source = testing_support::photo_like_picture(320, 200, 11);
    // The petscii mode's glyphs: scattered bits of a font of our own.
    font_glyphs font(256);
    for (std::size_t g = 0; g < font.size(); ++g) {
        for (std::size_t y = 0; y < glyph_bytes; ++y) {
            // The cast keeps bits 24-31 of the product, the same byte whether size_t has 32 or 64
            // bits. The rows depend on `g` and `y` alone, so the font is the same on every run and
            // a difference between results cannot come from it.
            font[g][y] = static_cast<std::uint8_t>((g * 37 + y * 91) * 2654435761u >> 24);
        }
    }
    for (fit_mode mode :
         {fit_mode::chars_hires, fit_mode::chars_multicolor, fit_mode::ecm, fit_mode::petscii}) {
        fit_options options;
        options.mode = mode;
        // 64 is the most that ECM can show, so one limit serves the three modes that make their
        // own glyphs. The petscii mode gets its font and a limit of 256, the size of that font.
        options.glyph_limit = 64;
        if (mode == fit_mode::petscii) {
            options.font = font;
            options.glyph_limit = 256;
        }
        char_fit_result one;
        {
            // The limit lives as long as this block, so it has ended before the next one is set
            // up. The result is declared outside because it has to outlive the block for the
            // comparison.
            task_thread_limit limit(1);
            one = fit_char_screen(source, options);
        }
        char_fit_result many;
        {
            task_thread_limit limit(4);
            many = fit_char_screen(source, options);
        }
        // The fit is called directly here, without files, and the parts of the screen are compared
        // one by one. Equal pictures would not be enough, since the same picture can be shown with
        // glyphs numbered in another order.
        EXPECT_EQ(one.screen.glyphs, many.screen.glyphs);
        EXPECT_EQ(one.screen.codes, many.screen.codes);
        EXPECT_EQ(one.screen.colors, many.screen.colors);
        EXPECT_EQ(one.screen.backgrounds, many.screen.backgrounds);
        EXPECT_LE(one.screen.glyphs.size(), static_cast<std::size_t>(options.glyph_limit));
    }
}

// A multicolor character screen over blue ($D021), light red and light grey ($D022, $D023):
// hires cells of a shape in colours 0-7 beside multicolor cells of stripes of double-wide
// pixels that show all four colours.
indexed_image multicolor_screen_picture() {
    indexed_image picture = screen_picture();
    const int stripes[4] = {6, 10, 15, 5};
    for (int cell = 0; cell < 1000; cell += 3) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Halving `x` makes the stripes two pixels wide, and `y` shifts them by one step
                // for each row. The top row of cell 0 is 6, 6, 10, 10, 15, 15, 5, 5. The cell
                // number sets the starting stripe, which gives four different glyphs over the
                // cells 0, 3, 6 and 9, and these repeat.
                int color = stripes[(x / 2 + y + cell) % 4];
                picture.set(cell % 40 * 8 + x, cell / 40 * 8 + y, color);
            }
        }
    }
    for (int cell = 0; cell < 1000; ++cell) {
        // The striped cells must be left alone, or their 10, 15 and 5 would all be painted over
        // with one colour.
        if (cell % 3 == 0) {
            continue;
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                if (picture.at(cell % 40 * 8 + x, cell / 40 * 8 + y) != 6) {
                    // Own colours stay in 0-7 because bit 3 of the colour RAM marks a cell as
                    // multicolor, which leaves three bits for the colour. Where the formula gives
                    // 6, as in cell 6 modulo 8, the shape merges with the background and the cell
                    // becomes empty.
                    picture.set(cell % 40 * 8 + x, cell / 40 * 8 + y, cell * 5 % 8);
                }
            }
        }
    }
    return picture;
}

TEST(CharFit, MulticolorScreenPassesUnchanged) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), palette_colors(multicolor_screen_picture()));
    auto fit =
        run_fit({"-chars", "-mc", "in.png", "out.png", "out.chr", "out.scr", "out.col"}, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    EXPECT_EQ(fit.out, "background: 6\nd022: 10\nd023: 15\n");
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, read_picture(dir.file("in.png")).pixels);
    std::set<int> kinds;
    for (std::uint8_t color : file_bytes(dir.file("out.col"))) {
        // Colour RAM values from 8 up mean multicolor cells and lower ones hires cells. The set
        // holds the answers 0 and 1, so a size of 2 shows that both kinds occur; a fit that made
        // all cells one kind would leave a size of 1.
        kinds.insert(color >= 8);
    }
    EXPECT_EQ(kinds.size(), 2u) << "both hires and multicolor cells";
    auto shown = run_view(
        {"-chars", "-mc", "-bg", "6", "-d022", "10", "-d023", "15", "out.scr", "shown.png"}, dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(read_picture(dir.file("shown.png")).pixels, read_picture(dir.file("in.png")).pixels);
}

// An ECM screen: the hires screen's shapes in any colour over four backgrounds, the
// backgrounds row by row, and cells solid in a fifth colour (full glyphs).
indexed_image ecm_screen_picture() {
    const int backgrounds[4] = {6, 0, 9, 14};
    indexed_image source = screen_picture();
    indexed_image picture(320, 200, 0);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int cell = y / 8 * 40 + x / 8;
            int pixel = source.at(x, y);
            int background = backgrounds[y / 8 % 4];
            // The solid cells are decided first and cover whatever shape was there. Colour 3 is no
            // background, so such a cell needs a glyph with all bits set. In the other cells 6
            // stands for the background of the source screen and is replaced by that of the cell's
            // row: pixel row 8 lies in the second row of cells and gets 0.
            picture.set(x, y, cell % 11 == 0 ? 3 : pixel == 6 ? background : pixel);
        }
    }
    return picture;
}

TEST(CharFit, EcmScreenPassesUnchanged) {
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), palette_colors(ecm_screen_picture()));
    auto fit = run_fit({"-ecm", "in.png", "out.png", "out.chr", "out.scr", "out.col"}, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    // The expected order starts with 0 although the top row of cells lies over 6, so the numbering
    // does not follow the picture from top to bottom.
    EXPECT_EQ(fit.out, "background: 0\nd022: 6\nd023: 9\nd024: 14\n");
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, read_picture(dir.file("in.png")).pixels);
    EXPECT_LE(file_bytes(dir.file("out.chr")).size(), 64u * 8);
    auto shown = run_view(
        {"-ecm", "-bg", "0", "-d022", "6", "-d023", "9", "-d024", "14", "out.scr", "shown.png"},
        dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(read_picture(dir.file("shown.png")).pixels, read_picture(dir.file("in.png")).pixels);
}

// Screens whose glyphs fill the limit but for their empty cells: an empty cell shows any
// glyph in its background's colour, so the screen needs no blank glyph and passes unchanged.
struct full_screen_case {
    // `glyphs` is used twice, as the --chars limit and as the exact number of glyphs expected. The
    // multicolor screen needs 7, its four stripe patterns and three shapes; the ECM screen needs
    // 4, the three shapes and the full glyph. One more for the empty cells would exceed the limit.
    const char* name;
    std::vector<std::string> options;
    indexed_image (*picture)();
    std::size_t glyphs;
};

class CharFitFullScreen : public testing::TestWithParam<full_screen_case> {};

TEST_P(CharFitFullScreen, EmptyCellsNeedNoBlankGlyph) {
    const full_screen_case& c = GetParam();
    scoped_temp_dir dir;
    write_png(dir.file("in.png"), palette_colors(c.picture()));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--chars", std::to_string(c.glyphs), "in.png", "out.png", "out.chr"});
    auto fit = run_fit(args, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, read_picture(dir.file("in.png")).pixels);
    EXPECT_EQ(file_bytes(dir.file("out.chr")).size(), c.glyphs * 8);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, CharFitFullScreen,
    testing::Values(full_screen_case{"Multicolor", {"-chars", "-mc"}, multicolor_screen_picture, 7},
                    full_screen_case{"Ecm", {"-ecm"}, ecm_screen_picture, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Screens made outside zarnit-fit whose cells' own colours repeat a shared colour, so that
// such a cell shows the same with other bit patterns; each screen holds every one of its
// glyphs, most with the glyph limit set to their number. They pass unchanged, with their
// shared colours (where other shared colours show the picture too, in more glyphs).
struct ready_screen_case {
    // A repeated colour is what makes these screens hard to read back: with $D022 at 2 and a
    // colour RAM value of 10, the own colour is 2 as well, so the pairs %01 and %11 look alike and
    // many glyphs would show the same cell. `backgrounds` holds four entries, but hires uses the
    // first only and multicolor the first three.
    const char* name;
    char_screen_kind kind;
    std::array<int, 4> backgrounds;
    std::vector<int> colors;  ///< colour RAM values drawn at random
    int glyphs;
    int limit;  ///< --chars
};

char_screen random_screen(const ready_screen_case& c) {
    // A xorshift generator with a fixed start gives the same screen on each run and with any
    // standard library. The state must not be zero, since zero would repeat forever. Each call
    // moves the state on, so adding or reordering calls changes the screen. `below` must be above
    // zero.
    std::uint32_t state = 2463534242u;
    auto next = [&](std::uint32_t below) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % below;
    };
    char_screen screen;
    screen.kind = c.kind;
    screen.backgrounds = c.backgrounds;
    screen.glyphs.resize(static_cast<std::size_t>(c.glyphs));
    for (auto& rows : screen.glyphs) {
        for (auto& row : rows) {
            row = static_cast<std::uint8_t>(next(256));
        }
    }
    for (int cell = 0; cell < screen_cells; ++cell) {
        // Each glyph at least once, then any.
        auto code = cell < c.glyphs ? static_cast<std::uint32_t>(cell)
                                    : next(static_cast<std::uint32_t>(c.glyphs));
        // The background goes into bits 6-7 above the glyph number, so an ECM case may have at
        // most 64 glyphs; with more, the two parts would overlap. Glyph 5 over background 2
        // becomes 5 + 128 = 133.
        if (c.kind == char_screen_kind::ecm) {
            code |= next(4) << ecm_background_shift;
        }
        screen.codes[static_cast<std::size_t>(cell)] = static_cast<std::uint8_t>(code);
        screen.colors[static_cast<std::size_t>(cell)] =
            static_cast<std::uint8_t>(c.colors[next(static_cast<std::uint32_t>(c.colors.size()))]);
    }
    return screen;
}

class CharFitReadyScreen : public testing::TestWithParam<ready_screen_case> {};

TEST_P(CharFitReadyScreen, PassesUnchangedWithinItsGlyphs) {
    const ready_screen_case& c = GetParam();
    char_screen screen = random_screen(c);
    std::vector<std::string> mode =
        c.kind == char_screen_kind::hires        ? std::vector<std::string>{"-chars"}
        : c.kind == char_screen_kind::multicolor ? std::vector<std::string>{"-chars", "-mc"}
                                                 : std::vector<std::string>{"-ecm"};
    std::string printed = "background: " + std::to_string(c.backgrounds[0]) + "\n";
    // This is the number of shared colours that the mode prints. The first is named "background"
    // and the following ones start at d022, hence the `k + 1`: for ECM, k = 3 gives d024.
    int shared = c.kind == char_screen_kind::hires ? 1 : c.kind == char_screen_kind::ecm ? 4 : 3;
    for (int k = 1; k < shared; ++k) {
        printed += "d02" + std::to_string(k + 1) + ": " +
                   std::to_string(c.backgrounds[static_cast<std::size_t>(k)]) + "\n";
    }
    scoped_temp_dir dir;
    // The program gets only the rendered pixels, so it has to find the glyphs, the colours and the
    // shared colours again from the picture.
    write_png(dir.file("in.png"), palette_colors(render_char_screen(screen)));
    std::vector<std::string> args = mode;
    args.insert(args.end(), {"--chars", std::to_string(c.limit), "in.png", "out.png", "out.chr",
                             "out.scr", "out.col"});
    auto fit = run_fit(args, dir);
    ASSERT_EQ(fit.exit_status, 0) << fit.err;
    EXPECT_EQ(fit.out, printed);
    auto wanted = read_picture(dir.file("in.png")).pixels;
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, wanted);
    // The bound is the number of glyphs the screen was made with, not the limit given. In
    // MulticolorFewGlyphs the program may use 256 but has to find a reading with 20, which is 160
    // bytes.
    EXPECT_LE(file_bytes(dir.file("out.chr")).size(), static_cast<std::size_t>(c.glyphs) * 8);
    std::vector<std::string> view = mode;
    for (const std::string& option : view_colors(fit.out)) {
        view.push_back(option);
    }
    view.insert(view.end(), {"out.chr", "shown.png"});
    auto shown = run_view(view, dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(read_picture(dir.file("shown.png")).pixels, wanted);
}

// Colour RAM 8-15 is a multicolor cell of own colour 0-7 (10: colour 2, 13: colour 5).
INSTANTIATE_TEST_SUITE_P(Screens, CharFitReadyScreen,
                         testing::Values(ready_screen_case{"MulticolorOwnIsD022OrD023",
                                                           char_screen_kind::multicolor,
                                                           {0, 2, 5, 0},
                                                           {10, 13, 9, 3, 5},
                                                           200,
                                                           200},
                                         ready_screen_case{"MulticolorFewGlyphs",
                                                           char_screen_kind::multicolor,
                                                           {0, 2, 5, 0},
                                                           {10, 13, 9, 3, 5},
                                                           20,
                                                           256},
                                         ready_screen_case{"MulticolorOwnIsBackground",
                                                           char_screen_kind::multicolor,
                                                           {6, 2, 5, 0},
                                                           {14, 9, 6, 1},
                                                           64,
                                                           64},
                                         ready_screen_case{"MulticolorD022AfterD023",
                                                           char_screen_kind::multicolor,
                                                           {6, 12, 1, 0},
                                                           {14, 9, 6, 1, 8},
                                                           256,
                                                           256},
                                         ready_screen_case{"MulticolorBackgroundAbove7",
                                                           char_screen_kind::multicolor,
                                                           {14, 2, 5, 0},
                                                           {10, 13, 11, 3},
                                                           100,
                                                           100},
                                         ready_screen_case{"HiresColorIsBackground",
                                                           char_screen_kind::hires,
                                                           {6, 0, 0, 0},
                                                           {6, 1, 14},
                                                           256,
                                                           256},
                                         ready_screen_case{"EcmForegroundIsBackground",
                                                           char_screen_kind::ecm,
                                                           {0, 6, 9, 14},
                                                           {0, 6, 9, 14, 3},
                                                           64,
                                                           64}),
                         [](const auto& info) { return std::string(info.param.name); });

// `args` name first.png as the first output, ahead of any file that causes the refusal. A program
// that wrote its outputs one after another would leave it behind.
struct refusal_case {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

class CharFitRefusal : public testing::TestWithParam<refusal_case> {};

TEST_P(CharFitRefusal, NamesOptionAndModeBeforeWriting) {
    const refusal_case& c = GetParam();
    scoped_temp_dir dir;
    // The input exists and is a readable picture, so the refusal can come only from the options
    // and file names of the case.
    write_png(dir.file("in.png"), testing_support::photo_like_picture(32, 20, 1));
    std::vector<std::string> args = c.args;
    auto fit = run_fit(args, dir);
    EXPECT_EQ(fit.exit_status, 2);
    // The whole error text is compared, prefix and line end included, so a second message or a
    // warning would fail the test as well.
    EXPECT_EQ(fit.err, std::string("zarnit-fit: ") + c.message + "\n");
    EXPECT_FALSE(file_exists(dir.file("first.png")));
}

// The cases around --chars separate two bounds: 300 with -chars breaks the general range of 1 to
// 256, while 300 with -ecm must be answered with that mode's own limit, and 65 is the first number
// above it. Several cases change the order of the options, as in -e -mc -chars, where the message
// still names -chars as the mode in conflict.
INSTANTIATE_TEST_SUITE_P(
    Options, CharFitRefusal,
    testing::Values(
        refusal_case{"EditorFile",
                     {"-chars", "in.png", "first.png", "out.kla"},
                     "out.kla: Koala Paint files (.kla) cannot hold pictures of the -chars mode"},
        refusal_case{"CharFileOfBitmap",
                     {"-h", "in.png", "first.png", "out.chr"},
                     "out.chr: character files (.chr) hold the character modes (-chars), not "
                     "pictures of the -h mode"},
        refusal_case{"NoGlyphs",
                     {"-chars", "--chars", "0", "in.png", "first.png"},
                     "option --chars expects a number of glyphs from 1 to 256"},
        refusal_case{"GlyphLimitOfBitmap",
                     {"-h", "--chars", "8", "in.png", "first.png"},
                     "option --chars applies to the character modes (-chars, -ecm, -petscii)"},
        refusal_case{"OtherSize",
                     {"-chars", "--size", "160x96", "in.png", "first.png"},
                     "option --size: the -chars mode shows 320 x 200 pixels only"},
        refusal_case{"Report",
                     {"-chars", "--report", "r.json", "in.png", "first.png"},
                     "option --report: the -chars mode has no report"},
        refusal_case{"Sprites",
                     {"-chars", "-e", "in.png", "first.png"},
                     "-e and -e2 do not combine with -chars"},
        refusal_case{
            "Fli", {"-fli", "-chars", "in.png", "first.png"}, "-fli does not combine with -chars"},
        refusal_case{"MulticolorOtherSize",
                     {"-chars", "-mc", "--size", "160x200", "in.png", "first.png"},
                     "option --size: the -chars -mc mode shows 320 x 200 pixels only"},
        refusal_case{"MulticolorSprites",
                     {"-e", "-mc", "-chars", "in.png", "first.png"},
                     "-e and -e2 do not combine with -chars"},
        refusal_case{"EcmGlyphLimit",
                     {"-ecm", "--chars", "300", "in.png", "first.png"},
                     "option --chars: the -ecm mode shows at most 64 glyphs"},
        refusal_case{"EcmJustOverItsGlyphLimit",
                     {"-ecm", "--chars", "65", "in.png", "first.png"},
                     "option --chars: the -ecm mode shows at most 64 glyphs"},
        refusal_case{"GlyphLimitOverAnySet",
                     {"-chars", "--chars", "300", "in.png", "first.png"},
                     "option --chars expects a number of glyphs from 1 to 256"},
        refusal_case{"EcmMulticolor",
                     {"-ecm", "-mc", "in.png", "first.png"},
                     "-mc does not combine with -ecm"},
        refusal_case{"EcmAndChars",
                     {"-chars", "-ecm", "in.png", "first.png"},
                     "-chars does not combine with -ecm"},
        refusal_case{"MulticolorEditorFile",
                     {"-chars", "-mc", "in.png", "first.png", "out.kla"},
                     "out.kla: Koala Paint files (.kla) cannot hold pictures of the -chars -mc "
                     "mode"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
