// zarnit-view on paint programs' files, laid out byte by byte here as those programs write
// them, including the variants that zarnit itself does not write.
#include <gtest/gtest.h>

#include "color/palette.h"
#include "picture/picture_reader.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;

/// A file of `size` zero bytes that loads at `load_address`.
std::vector<std::uint8_t> empty_file(int load_address, std::size_t size) {
    // The size includes the two bytes of the load address, low byte first: 0x6000 is stored as
    // 0x00, 0x60. It must therefore be at least 2.
    std::vector<std::uint8_t> file(size, 0);
    file[0] = static_cast<std::uint8_t>(load_address & 0xFF);
    file[1] = static_cast<std::uint8_t>(load_address >> 8);
    return file;
}

/// Puts `bytes` at the C64 address `address` of a file that loads at `load_address`.
void poke(std::vector<std::uint8_t>& file, int load_address, int address,
          std::vector<std::uint8_t> bytes) {
    // The 2 skips the load address: $4329 in a file loaded at $2000 is byte 0x2329 + 2 = 9003.
    // Nothing checks the range, so the bytes must fit inside the file.
    std::copy(bytes.begin(), bytes.end(), file.begin() + (address - load_address + 2));
}

// Runs zarnit-view in a folder that lasts for one test. shown writes the file, runs the viewer
// through view and reads out.png back; a second call in the same test writes to the same output
// name.
class EditorFilesInView : public testing::Test {
protected:
    run_result view(std::vector<std::string> arguments) {
        return run_program(ZARNIT_VIEW_BINARY, arguments, dir.path().string());
    }

    rgb_image shown(const std::string& name, const std::vector<std::uint8_t>& file,
                    std::vector<std::string> options = {}) {
        write_bytes(dir.file(name), file);
        // The options go before the two file names on the command line.
        options.insert(options.end(), {name, "out.png"});
        run_result result = view(options);
        EXPECT_EQ(result.exit_status, 0) << result.err;
        EXPECT_EQ(result.err, "");
        // The EXPECT checks above let the test go on, so a failed run returns an empty picture and
        // does not try to read a missing file.
        return result.exit_status == 0 ? read_picture(dir.file("out.png")) : rgb_image{};
    }

    scoped_temp_dir dir;
};

TEST_F(EditorFilesInView, AdvancedArtStudioTakesTheBackgroundFrom4329) {
    // As the paint program saves it: the border at $4328, the background at $4329.
    std::vector<std::uint8_t> file = empty_file(0x2000, 10018);
    poke(file, 0x2000, 0x2000, {0x1B});        // cell 0, row 0: pairs %00 %01 %10 %11
    poke(file, 0x2000, 0x3F40, {0x27});        // %01 red, %10 yellow
    poke(file, 0x2000, 0x4328, {0x0E, 0x06});  // border light blue, background blue
    poke(file, 0x2000, 0x4338, {0xF5});        // colour RAM green, junk in the high nibble
    rgb_image picture = shown("pic.ocp", file);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    // The four pixels lie in the four pairs of 0x1B. Taking the background from $4328 would give
    // 14 here, and keeping the high nibble of 0xF5 would spoil the last check.
    EXPECT_EQ(picture.at(0, 0), get_c64_rgb(6));
    EXPECT_EQ(picture.at(2, 0), get_c64_rgb(2));
    EXPECT_EQ(picture.at(4, 0), get_c64_rgb(7));
    EXPECT_EQ(picture.at(7, 0), get_c64_rgb(5));
}

TEST_F(EditorFilesInView, KoalaFromAnyFileName) {
    std::vector<std::uint8_t> file = empty_file(0x6000, 10003);
    // Byte 7999 is row 7 of cell 999, the bottom right corner. Together with the last colour RAM
    // byte it checks that both areas are read to their ends.
    poke(file, 0x6000, 0x6000 + 7999, {0x03});  // last row of the last cell: last pair %11
    poke(file, 0x6000, 0x8328 + 999, {0x0D});
    poke(file, 0x6000, 0x8710, {0x0B});
    // The border colour comes from the command line here, where the Art Studio case below takes it
    // from the file.
    rgb_image picture = shown("koala-picture", file, {"-withborder", "-border", "3"});
    ASSERT_EQ(picture.width, 384);
    EXPECT_EQ(picture.at(0, 0), get_c64_rgb(3));
    // The frame adds (384 - 320) / 2 = 32 columns on each side and 35 rows above, so the picture's
    // first pixel is at (32, 35).
    EXPECT_EQ(picture.at(32, 35), get_c64_rgb(11));
    EXPECT_EQ(picture.at(32 + 319, 35 + 199), get_c64_rgb(13));
}

TEST_F(EditorFilesInView, ArtStudioWithAndWithoutItsBorder) {
    std::vector<std::uint8_t> file = empty_file(0x2000, 9009);
    poke(file, 0x2000, 0x2000, {0x80});
    poke(file, 0x2000, 0x3F40, {0x10});  // 1 bits white, 0 bits black
    poke(file, 0x2000, 0x4328, {0x04});
    rgb_image picture = shown("pic.art", file, {"-withborder"});
    EXPECT_EQ(picture.at(0, 0), get_c64_rgb(4));
    EXPECT_EQ(picture.at(32, 35), get_c64_rgb(1));
    EXPECT_EQ(picture.at(33, 35), get_c64_rgb(0));

    // The border at $4328 is byte 0x2328 + 2 = 9002 of the file, so this length cuts it off
    // together with what follows. The border is then black, and the picture itself is unchanged.
    file.resize(9002);
    rgb_image without_border = shown("short.art", file, {"-withborder"});
    EXPECT_EQ(without_border.at(0, 0), get_c64_rgb(0));
    EXPECT_EQ(without_border.at(32, 35), get_c64_rgb(1));
}

TEST_F(EditorFilesInView, FliGraphBackgroundsChangeFromRowToRow) {
    std::vector<std::uint8_t> file = empty_file(0x3B00, 17474);
    std::vector<std::uint8_t> lines(200);
    for (int y = 0; y < 200; ++y) {
        // The background of row y is y % 16, so row 199 has colour 7 and row 9 has colour 9.
        lines[static_cast<std::size_t>(y)] = static_cast<std::uint8_t>(y % 16);
    }
    poke(file, 0x3B00, 0x3B00, lines);
    // Cell 43, right of the columns where the VIC-II reads no screen RAM, in row 1.
    poke(file, 0x3B00, 0x4000 + 0x400 * 1 + 43, {0x70});  // screen 1: %01 yellow
    poke(file, 0x3B00, 0x6000 + 43 * 8 + 1, {0x40});      // pixel row 9: first pair %01
    rgb_image picture = shown("pic.bml", file);
    for (int y : {0, 5, 9, 199}) {
        EXPECT_EQ(picture.at(100, y), get_c64_rgb(y % 16)) << "row " << y;
    }
    EXPECT_EQ(picture.at(24, 9), get_c64_rgb(7));
    // The second pair of 0x40 is %00, so the background of this very row shows right beside the
    // yellow pair.
    EXPECT_EQ(picture.at(26, 9), get_c64_rgb(9));
}

TEST_F(EditorFilesInView, FliFromColourRamAt3C00ShowsABlackBackground) {
    std::vector<std::uint8_t> file = empty_file(0x3C00, 17218);
    poke(file, 0x3C00, 0x3C00 + 5, {0x0A});
    poke(file, 0x3C00, 0x6000 + 5 * 8, {0x3F});  // cell 5: pairs %00 %11 %11 %11
    rgb_image picture = shown("pic.fli", file);
    // The first pair of 0x3F is %00 and shows the background; from x = 42 on, the pairs %11 show
    // colour RAM, 10.
    EXPECT_EQ(picture.at(40, 0), get_c64_rgb(0));
    EXPECT_EQ(picture.at(42, 0), get_c64_rgb(10));
    EXPECT_EQ(picture.at(200, 0), get_c64_rgb(0));
    // Cell 5 lies right of the three leftmost columns, so -flidata must not change it.
    EXPECT_EQ(shown("pic.fli", file, {"-flidata"}).at(42, 0), get_c64_rgb(10));
}

TEST_F(EditorFilesInView, TruePaintSharesTheBackgroundAndShiftsFrame2) {
    std::vector<std::uint8_t> file = empty_file(0x9C00, 19434);
    poke(file, 0x9C00, 0x9C00, {0x10});  // frame 1: %01 white
    poke(file, 0x9C00, 0x9FE8, {0xE6});  // border light blue, background blue
    poke(file, 0x9C00, 0x9FE9, {0x01});
    poke(file, 0x9C00, 0xA000, {0x40});
    poke(file, 0x9C00, 0xC000, {0xC0});  // frame 2: colour RAM
    poke(file, 0x9C00, 0xE400, {0x02});
    rgb_image frame_1 = shown("pic.mci", file, {"-frame", "1", "-withborder"});
    // 0xE6 holds two colours: the high nibble 14 for the border, the low nibble 6 for the
    // background of both frames.
    EXPECT_EQ(frame_1.at(0, 0), get_c64_rgb(14));
    EXPECT_EQ(frame_1.at(32, 35), get_c64_rgb(1));
    EXPECT_EQ(frame_1.at(34, 35), get_c64_rgb(6));
    rgb_image frame_2 = shown("pic.mci", file, {"-frame", "2"});
    // Frame 2 sits one pixel further right: its first pair %11 covers x = 1 and 2 instead of 0 and
    // 1, which leaves background at x = 0 and again at x = 3.
    EXPECT_EQ(frame_2.at(0, 0), get_c64_rgb(6));
    EXPECT_EQ(frame_2.at(1, 0), get_c64_rgb(2));
    EXPECT_EQ(frame_2.at(2, 0), get_c64_rgb(2));
    EXPECT_EQ(frame_2.at(3, 0), get_c64_rgb(6));
}

struct refusal_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
};

// GoogleTest finds this function through the argument's namespace and prints the case's name where
// it would otherwise dump the struct's bytes.
void PrintTo(const refusal_case& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from testing::Test, so just the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EditorFilesRefused : public EditorFilesInView,
                           public testing::WithParamInterface<refusal_case> {};

// pic.kla has a valid size and load address, so the cases that name it fail because of their
// options. short.kla is one byte short, and wrong.ocp has the length of an Advanced Art Studio
// file but loads at $6000 and not at $2000.
TEST_P(EditorFilesRefused, WithOneLine) {
    write_bytes(dir.file("pic.kla"), empty_file(0x6000, 10003));
    write_bytes(dir.file("short.kla"), empty_file(0x6000, 10002));
    write_bytes(dir.file("wrong.ocp"), empty_file(0x6000, 10018));
    run_result result = view(GetParam().arguments);
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, std::string(GetParam().message) + "\n");
    EXPECT_FALSE(testing_support::file_exists(dir.file("out.png")));
}

// The first two messages must repeat the size and load address found in the file. none.mci is not
// created, so that case shows the system's own error text.
INSTANTIATE_TEST_SUITE_P(
    Messages, EditorFilesRefused,
    testing::Values(
        refusal_case{"ShortKoala",
                     {"short.kla", "out.png"},
                     "short.kla: not a Koala, Advanced Art Studio, Art Studio, FLI or TruePaint "
                     "file (10002 bytes, load address $6000)"},
        refusal_case{"WrongLoadAddress",
                     {"wrong.ocp", "out.png"},
                     "wrong.ocp: not a Koala, Advanced Art Studio, Art Studio, FLI or TruePaint "
                     "file (10018 bytes, load address $6000)"},
        refusal_case{"MissingFile", {"none.mci", "out.png"}, "none.mci: No such file or directory"},
        refusal_case{"ConversionOption",
                     {"-mc", "pic.kla", "out.png"},
                     "zarnit-view: pic.kla carries its own mode and colours; leave out -mc"},
        refusal_case{"FrameOfOneFrame",
                     {"-frame", "1", "pic.kla", "out.png"},
                     "zarnit-view: -frame applies to -mci and -ass only"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
