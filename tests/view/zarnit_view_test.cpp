// The zarnit-view program on data files written byte by byte as zarnit lays them out.
#include <gtest/gtest.h>

#include "color/light_mix.h"
#include "color/palette.h"
#include "picture/picture_reader.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

// Runs the program inside a temporary directory of its own, so the tests use short relative names
// and no output survives from one test to the next. p.png itself is not written: the program needs
// only the data files named after it.
class ZarnitView : public testing::Test {
protected:
    run_result view(std::vector<std::string> arguments) {
        return run_program(ZARNIT_VIEW_BINARY, arguments, dir.path().string());
    }

    // Options come first and the two names are appended here. The checks are EXPECT because ASSERT
    // needs a function returning void; after a failed run the caller gets an empty image instead
    // of an attempt to read a missing file.
    rgb_image rendered(std::vector<std::string> arguments) {
        arguments.push_back("p.png");
        arguments.push_back("out.png");
        run_result result = view(arguments);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        return result.exit_status == 0 ? read_picture(dir.file("out.png")) : rgb_image{};
    }

    void write(const std::string& suffix, const std::vector<std::uint8_t>& bytes) {
        write_bytes(dir.file("p.png" + suffix), bytes);
    }

    /// A 320 x 200 hires picture: cell k shows colours k mod 16 (1 bits) and k / 16 mod 16
    /// (0 bits), its rows the bytes 0x80 >> row.
    indexed_image write_hires_files() {
        std::vector<std::uint8_t> bitmap;
        std::vector<std::uint8_t> screen;
        // 40 columns of 8 pixels by 25 rows of 8 make 320 x 200, so the 1000 cells fill the
        // picture exactly.
        indexed_image expected(320, 200);
        for (int cell = 0; cell < 1000; ++cell) {
            int one = cell % 16;
            int zero = cell / 16 % 16;
            // The high nibble colours the 1 bits and the low nibble the 0 bits: cell 37 has one =
            // 5 and zero = 2, which gives 0x52.
            screen.push_back(static_cast<std::uint8_t>(one * 16 + zero));
            for (int row = 0; row < 8; ++row) {
                // The eight bytes of a cell lie together, top row first. The highest bit is the
                // leftmost pixel, so row 3 holds 0x10 and lights x = 3, a falling diagonal that
                // would expose mirrored or swapped axes.
                bitmap.push_back(static_cast<std::uint8_t>(0x80 >> row));
                for (int x = 0; x < 8; ++x) {
                    // Cells run left to right, then down: cell 41 starts at x = 8, y = 8.
                    expected.set(cell % 40 * 8 + x, cell / 40 * 8 + row, x == row ? one : zero);
                }
            }
        }
        write(".bin", bitmap);
        write("-v.bin", screen);
        return expected;
    }

    scoped_temp_dir dir;
};

TEST_F(ZarnitView, RendersHiresCellsAtThePicturesOwnSize) {
    indexed_image expected = write_hires_files();
    rgb_image picture = rendered({});
    EXPECT_EQ(picture.width, 320);
    EXPECT_EQ(picture.height, 200);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the pixel vectors.
    EXPECT_TRUE(picture.pixels == palette_colors(expected).pixels);
}

TEST_F(ZarnitView, TakesNamesAfterDoubleDashAndOtherEndingsOnlyWhenForced) {
    write_hires_files();
    rendered({});
    std::vector<std::uint8_t> expected = testing_support::file_bytes(dir.file("out.png"));
    // After "--" a name may begin with a dash, where -out.png would otherwise be read as an
    // option. In both cases the output is the last argument, which is how the loop finds the file
    // to compare byte for byte.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"p.png", "--", "-out.png"},
          std::vector<std::string>{"--force", "p.png", "out.png.a"}}) {
        run_result result = view(arguments);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(testing_support::file_bytes(dir.file(arguments.back())), expected);
    }
}

TEST_F(ZarnitView, ScalesAndDrawsThePalBorder) {
    write_hires_files();
    rgb_image picture = rendered({"-withborder", "-border", "14", "-scale", "2"});
    // The border adds 32 pixels on each side (320 + 64 = 384) and 35 above and 37 below (200 + 72
    // = 272), all doubled by the scale.
    EXPECT_EQ(picture.width, 2 * 384);
    EXPECT_EQ(picture.height, 2 * 272);
    EXPECT_EQ(picture.at(0, 0), (rgb{0x6C, 0x5E, 0xB5}));
    // The last border column before the picture; one pixel further right the picture begins.
    EXPECT_EQ(picture.at(2 * 32 - 1, 2 * 35), (rgb{0x6C, 0x5E, 0xB5}));
    // Cell 0 shows colour 0 in its top-left pixel and 0 elsewhere; cell 1 shows 1 there.
    EXPECT_EQ(picture.at(2 * 32, 2 * 35), (rgb{0, 0, 0}));
    // Cell 1 starts 8 pixels in, at 32 + 8 = 40. The extra 1 in each direction stays inside the
    // same doubled pixel, so this also checks that scaling fills the whole 2 x 2 square.
    EXPECT_EQ(picture.at(2 * 40 + 1, 2 * 35 + 1), (rgb{255, 255, 255}));
}

TEST_F(ZarnitView, AveragesTheTwoFramesOrShowsOneOfThem) {
    // One row of 40 cells: frame 1 all background (0), frame 2 all screen high nibble (1).
    write("-c.bin", std::vector<std::uint8_t>(40, 255));
    // 320 bytes are 40 cells of 8, one row of cells, hence the height of 8. The pairs %00 show the
    // background; 0x55 in frame 2 is %01 four times and shows the high nibble of 0x12, white.
    write("1.bin", std::vector<std::uint8_t>(320, 0x00));
    write("1-v.bin", std::vector<std::uint8_t>(40, 0x12));
    write("2.bin", std::vector<std::uint8_t>(320, 0x55));
    write("2-v.bin", std::vector<std::uint8_t>(40, 0x12));
    rgb_image both = rendered({"-mci", "-bg", "0", "-bg2", "6"});
    EXPECT_EQ(both.width, 320);
    EXPECT_EQ(both.height, 8);
    // Black and white alternating look like 188 grey, their mean in linear light.
    EXPECT_EQ(both.at(5, 3), (rgb{188, 188, 188}));
    // Frame 2 moves one pixel right: its first column shows its own background.
    EXPECT_EQ(both.at(0, 3), mix_in_linear_light({0, 0, 0}, {0x35, 0x28, 0x79}));
    // Alone, frame 2 still keeps its shift: column 0 is its background, colour 6, and the data
    // begins at column 1.
    rgb_image second = rendered({"-mci", "-bg", "0", "-bg2", "6", "-frame", "2"});
    EXPECT_EQ(second.at(0, 0), (rgb{0x35, 0x28, 0x79}));
    EXPECT_EQ(second.at(1, 0), (rgb{255, 255, 255}));
    // Frame 1 by itself renders without -bg2, the background of the other frame.
    rgb_image first = rendered({"-mci", "-bg", "0", "-frame", "1"});
    EXPECT_EQ(first.at(1, 0), (rgb{0, 0, 0}));
}

TEST_F(ZarnitView, ShowsTheFliBugUnlessAskedForTheData) {
    // One row of 40 cells, every wide pixel %01: screen RAM high nibble 2 (red) in all rows.
    write(".bin", std::vector<std::uint8_t>(320, 0x55));
    write("-c.bin", std::vector<std::uint8_t>(40, 0));
    // FLI gives each of the eight pixel rows of a cell its own screen of 1024 bytes, 8192 in
    // total. Only the first 40 bytes of each are filled, as the picture has one row of cells.
    std::vector<std::uint8_t> screens(8192, 0);
    for (int row = 0; row < 8; ++row) {
        std::fill_n(screens.begin() + row * 1024, 40, 0x20);
    }
    write("-v.bin", screens);
    const rgb light_grey = get_c64_rgb(15);
    const rgb red = get_c64_rgb(2);
    rgb_image machine = rendered({"-fli", "-bg", "0"});
    rgb_image data = rendered({"-fli", "-bg", "0", "-flidata"});
    // The bug covers the three leftmost cells, 24 pixels, so x = 23 is the last affected column
    // and x = 24 the first that shows the data. With -flidata the stored red appears there too.
    for (int y : {1, 7}) {
        EXPECT_EQ(machine.at(0, y), light_grey);
        EXPECT_EQ(machine.at(23, y), light_grey);
        EXPECT_EQ(machine.at(24, y), red);
        EXPECT_EQ(data.at(0, y), red);
        EXPECT_EQ(data.at(23, y), red);
    }
}

TEST_F(ZarnitView, TakesEscosPicturesUpTo8192PixelsWide) {
    // -e halves the width: 8064 pixels become one row of 168 blocks of 24.
    write(".bin", std::vector<std::uint8_t>(168 * 63, 0xff));
    write("-colors.bin", std::vector<std::uint8_t>(168, 7));
    // 8064 / 2 = 4032 pixels, and 4032 / 24 = 168 blocks. Each block has 63 bytes, 21 rows of 3,
    // and one colour byte.
    rgb_image halved = rendered({"-e", "-bg", "0", "-width", "8064"});
    EXPECT_EQ(halved.width, 4032);
    EXPECT_EQ(halved.height, 21);
    EXPECT_EQ(view({"-e", "-bg", "0", "-width", "8193", "p.png", "out.png"}).err,
              "zarnit-view: option -width expects a number from 1 to 8192, not '8193'\n");
}

TEST_F(ZarnitView, ShowsUniqueCellsThroughTheMapAndEscosBlocksOnTheirGrid) {
    write(".bin", {0xff, 0x00});  // -y 1: two entries of one row
    write("-v.bin", {0x10, 0x02});
    // At a width of 16 the map has two columns: entries 1 and 0 on top, entry 1 twice below. Four
    // cells in two rows of one pixel each give the height of 2.
    write("_map.bin", {1, 0, 1, 1});
    rgb_image unique = rendered({"-u", "-y", "1", "-width", "16"});
    ASSERT_EQ(unique.width, 16);
    ASSERT_EQ(unique.height, 2);
    EXPECT_EQ(unique.at(0, 0), (rgb{0x68, 0x37, 0x2B}));   // entry 1: zero bits show 2
    EXPECT_EQ(unique.at(8, 0), (rgb{255, 255, 255}));      // entry 0: one bits show 1
    EXPECT_EQ(unique.at(15, 1), (rgb{0x68, 0x37, 0x2B}));

    // Replaces the bitmap of the first half. The map and screen files stay in the directory, but
    // this mode takes its colours from -colors.bin.
    write(".bin", std::vector<std::uint8_t>(2 * 63, 0xff));
    write("-colors.bin", {1, 7});
    rgb_image blocks = rendered({"-e2", "-bg", "0", "-width", "48"});
    EXPECT_EQ(blocks.width, 48);
    EXPECT_EQ(blocks.height, 42);  // 21 rows shown twice
    // The last pixel lies in the second block and in the repeat of its last row, so it shows
    // colour 7.
    EXPECT_EQ(blocks.at(47, 41), (rgb{0xB8, 0xC7, 0x6F}));
    // The same two blocks serve here: -e halves 96 to 48 pixels and shows each row once.
    rgb_image halved = rendered({"-e", "-bg", "0", "-width", "96"});
    EXPECT_EQ(halved.width, 48);
    EXPECT_EQ(halved.height, 21);
}

TEST_F(ZarnitView, HelpPrintsTheUsage) {
    run_result result = view({"-help"});
    EXPECT_EQ(result.exit_status, 0);
    // rfind with position 0 can match only at the very start, so this tests a prefix and leaves
    // the option list free to change.
    EXPECT_EQ(result.out.rfind("usage: zarnit-view [options] PICTURE OUT.png\n", 0), 0u);
}

// One command line with the single line it must print, without the newline. The name becomes part
// of the test's name, so it has to be unique and made of letters and digits only.
struct bad_input_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// GoogleTest finds this by the parameter's type and prints the case name; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const bad_input_case& c, std::ostream* os) {
    *os << c.name;
}

// ZarnitView brings the directory and the helpers, WithParamInterface brings GetParam().
class ZarnitViewBadInput : public ZarnitView, public testing::WithParamInterface<bad_input_case> {};

// Every case gets the full set of files, so the one thing wrong is what its arguments select, and
// the message cannot come from some other absent file.
TEST_P(ZarnitViewBadInput, EndsWithOneLineAndStatus2) {
    write_hires_files();
    write("-c.bin", std::vector<std::uint8_t>(1000, 0));
    write("-short.bin", std::vector<std::uint8_t>(7999, 0));
    write("-sprites.bin", std::vector<std::uint8_t>(64, 0));
    write("-swap.a", {'s', 'w', 'a', 'p', '_', '2', '4', ':', '\n', 'n', 'o', 'p', '\n'});
    write("-colors.bin", std::vector<std::uint8_t>(1000, 0));
    // One entry of 8 bytes, but a map of two cells whose second asks for entry 1.
    write_bytes(dir.file("u.png.bin"), std::vector<std::uint8_t>(8, 0));
    write_bytes(dir.file("u.png-v.bin"), {0x10});
    write_bytes(dir.file("u.png_map.bin"), {0, 1});
    // One cell over the limit of 65536. Bitmap and screen agree on the count, so the size check
    // passes and the limit is what stops the run.
    write_bytes(dir.file("big.bin"), std::vector<std::uint8_t>(65537 * 8, 0));
    write_bytes(dir.file("big-v.bin"), std::vector<std::uint8_t>(65537, 0));
    run_result result = view(GetParam().arguments);
    EXPECT_EQ(result.exit_status, 2);
    // The whole of stderr is compared, so a second line or a stray warning fails the case too.
    EXPECT_EQ(result.err, std::string(GetParam().message) + "\n");
    EXPECT_FALSE(testing_support::file_exists(dir.file("out.png")));
}

// The numbers in the messages follow from the files. CellsDoNotFillRows: 328 / 8 = 41 columns, and
// 24 rows use 984 of the 1000 cells, leaving 16 over. WidthNotOfBlocks: -e halves the default 320
// to 160, which 24 does not divide. ScaleTooLarge: one column of 1000 cells is 8 x 8000, with the
// border 72 x 8072 = 581184 pixels, and scale 16 multiplies that by 256 to 148783104.
INSTANTIATE_TEST_SUITE_P(
    Messages, ZarnitViewBadInput,
    testing::Values(
        bad_input_case{
            "MissingFile", {"q.png", "out.png"}, "q.png-v.bin: No such file or directory"},
        bad_input_case{"ShortBitmap",
                       {"-y", "4", "p.png", "out.png"},
                       "p.png.bin: 8000 bytes, expected 4000 (1000 cells of 4 bytes)"},
        bad_input_case{"MissingBackground",
                       {"-mc", "p.png", "out.png"},
                       "zarnit-view: this mode shows a background colour: give the one that "
                       "zarnit printed as \"bgcolor\" with -bg n"},
        bad_input_case{"CellsDoNotFillRows",
                       {"-width", "328", "p.png", "out.png"},
                       "zarnit-view: 1000 cells do not fill rows of 41 cells; give the width of "
                       "the picture that zarnit was given with -width n"},
        bad_input_case{"WidthNotOfBlocks",
                       {"-e", "-bg", "0", "p.png", "out.png"},
                       "zarnit-view: a picture 160 pixels wide does not divide into cells 24 "
                       "pixels wide; give the width of the picture that zarnit was given with "
                       "-width n"},
        bad_input_case{"MapNamesAMissingEntry",
                       {"-u", "-width", "16", "u.png", "out.png"},
                       "u.png_map.bin: cell 1 shows entry 1, but the data files hold entries 0 "
                       "to 0"},
        bad_input_case{"SwapCodeUnreadable",
                       {"-s", "p.png", "out.png"},
                       "p.png-swap.a: line 2: cannot read 'nop'"},
        bad_input_case{"ScaleTooLarge",
                       {"-width", "8", "-withborder", "-scale", "16", "p.png", "out.png"},
                       "zarnit-view: the PNG would have 148783104 pixels, more than the 33554432 "
                       "that zarnit-view writes; give a smaller -scale"},
        bad_input_case{"FrameOfOneFrameMode",
                       {"-frame", "2", "p.png", "out.png"},
                       "zarnit-view: -frame applies to -mci and -ass only"},
        bad_input_case{"EscosInTwoFrames",
                       {"-mci", "-e2", "p.png", "out.png"},
                       "zarnit-view: ESCOS sprites (-e, -e2) are shown in hires or multicolor "
                       "only"},
        bad_input_case{
            "UnknownOption", {"-x", "p.png", "out.png"}, "zarnit-view: unknown option -x"},
        bad_input_case{"ColourOutOfRange",
                       {"-bg", "16", "p.png", "out.png"},
                       "zarnit-view: option -bg expects a number from 0 to 15, not '16'"},
        bad_input_case{"ValueMissing",
                       {"p.png", "out.png", "-scale"},
                       "zarnit-view: option -scale needs a value"},
        bad_input_case{"OneName",
                       {"p.png"},
                       "zarnit-view: expected PICTURE OUT.png, got 1 names (zarnit-view -help "
                       "tells more)"},
        bad_input_case{"OutputUnwritable",
                       {"p.png", "no/such/dir/out.png"},
                       "no/such/dir/out.png: No such file or directory"},
        bad_input_case{"OutputNotNamedPng",
                       {"p.png", "p.png.a"},
                       "zarnit-view: p.png.a: the output is a PNG picture, so its name must end "
                       "in .png (--force writes it under any name)"},
        bad_input_case{"MoreCellsThanShown",
                       {"-width", "8", "big", "out.png"},
                       "zarnit-view: 65537 cells; zarnit-view shows at most 65536 cells "
                       "(4194304 pixels)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
