/*
 * Runs zarnit on small palette pictures and compares its exit status, both output streams and the
 * files it writes with exact expectations. The pictures are drawn on a canvas as hex digits, which
 * lets the expected bytes be worked out by hand from the rows. Most cases are entries in one of
 * two tables, successes and failures, and go through run_case, which writes the pictures into a
 * directory of its own, runs the program there and then checks the results. Separate tests cover
 * the limit of 256 unique cells and output files that cannot be opened or written.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;
using testing_support::write_palette_png;
using bytes = std::vector<std::uint8_t>;
using rows = std::vector<std::string>;

/// A picture as rows of hex digits, filled with one colour and then painted over.
struct canvas {
    // One string per row and one hex digit per pixel, so 'e' is a pixel of colour 14.
    rows pixels;
    canvas(int width, int height, char fill) : pixels(height, std::string(width, fill)) {}
    /// Writes `digits` into row y from column x.
    canvas& put(int x, int y, const std::string& digits) {
        // The digits have to fit into the row: replace() would lengthen the string if they ran
        // past its right edge. A row outside the picture makes at() throw.
        pixels.at(y).replace(x, digits.size(), digits);
        return *this;
    }
    /// Paints the rectangle of the given size with one colour.
    canvas& fill(int x, int y, int width, int height, char color) {
        for (int row = y; row < y + height; ++row) {
            put(x, row, std::string(width, color));
        }
        return *this;
    }
};

// Joins parts of an expected file, so that long runs need not be spelled out. The left side is
// taken by value and becomes the result.
bytes operator+(bytes a, const bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bytes repeat(std::uint8_t value, std::size_t count) {
    // The parentheses matter: with braces this would be a list of two bytes, the count and the
    // value.
    return bytes(count, value);
}

struct picture {
    std::string name;
    rows pixels;
};

// One run of the program and all that is expected of it. The tables fill the members by position,
// so their order must not change; members left out at the end keep defaults that stand for a
// silent, successful run.
struct conversion_case {
    const char* name = "";
    std::vector<picture> pictures{};
    std::vector<std::string> arguments{};
    // Expected contents by file name, which is the picture's name plus a suffix: .bin for the
    // bitmap, -v.bin, -c.bin and -colors.bin for colours, _map.bin for the cell positions under
    // -u. A file that is written but listed neither here nor in absent goes unnoticed.
    std::map<std::string, bytes> files{};
    // The whole standard output. A background that the program finds itself is announced as a
    // bgcolor line; one given by -bg or carried over from an earlier file is not, so two pictures
    // can share a single line.
    std::string out{};
    int exit_status = 0;
    std::string err{};
    // Files that must not exist after the run, mostly to show that a failed conversion leaves no
    // partial output.
    std::vector<std::string> absent{};
};

void PrintTo(const conversion_case& c, std::ostream* os) {
    *os << c.name;
}

// Reports the sizes and the first difference instead of printing both vectors in full.
void expect_same_bytes(const std::string& name, const bytes& actual, const bytes& expected) {
    if (actual == expected) {
        return;
    }
    // If one file is the beginning of the other, the loop ends at the shorter size, and that is
    // the offset reported.
    std::size_t offset = 0;
    while (offset < actual.size() && offset < expected.size() &&
           actual[offset] == expected[offset]) {
        ++offset;
    }
    // The cell number assumes 8 bytes per cell, as in bitmaps of 8 x 8 cells; for other files the
    // offset is the figure to use.
    ADD_FAILURE() << name << ": " << actual.size() << " bytes, expected " << expected.size()
                  << "; first difference at offset " << offset << " (cell " << offset / 8 << ")";
}

void run_case(const conversion_case& c) {
    scoped_temp_dir dir;
    for (const picture& p : c.pictures) {
        write_palette_png(dir.file(p.name), p.pixels);
    }
    // The arguments name the pictures without a directory, so the expected messages can do the
    // same.
    testing_support::run_result result = run_zarnit(c.arguments, dir.path().string());
    // The checks do not stop at the first failure, so one run shows a wrong status together with
    // the messages and files that explain it.
    EXPECT_EQ(result.exit_status, c.exit_status);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    for (const auto& [name, expected] : c.files) {
        expect_same_bytes(name, file_bytes(dir.file(name)), expected);
    }
    for (const std::string& name : c.absent) {
        EXPECT_FALSE(file_exists(dir.file(name))) << name;
    }
}

class Conversion : public testing::TestWithParam<conversion_case> {};

// Each table entry becomes a test of its own, named after its name member.
TEST_P(Conversion, WritesTheFilesAndLines) {
    run_case(GetParam());
}

// Hires: cell 0 has the colours 2 (1 bits, the lower index) and 7, cell 1 only colour 5.
const rows hires_pixels = canvas(16, 8, '7')
                              .put(0, 0, "77227722")
                              .put(0, 1, "22222222")
                              .put(0, 3, "2")
                              .put(7, 4, "2")
                              .put(0, 5, "72727272")
                              .fill(8, 0, 8, 8, '5')
                              .pixels;
// clang-format off
const bytes hires_cell0 = {0x33, 0xFF, 0x00, 0x80, 0x01, 0x55, 0x00, 0x00};
// clang-format on

// Multicolor: the four-colour cells {0, 3, 7, 12} and {0, 1, 2, 4} share only 0.
const rows mc_pixels = canvas(16, 8, '0')
                           .put(0, 0, "00cc7733")
                           .put(0, 1, "cccccccc")
                           .put(0, 2, "77777777")
                           .put(0, 3, "33333333")
                           .put(0, 5, "3377cc00")
                           .put(8, 0, "00112244")
                           .put(8, 1, "44444444")
                           .put(8, 2, "14141414")
                           .pixels;
// clang-format off
const bytes mc_bitmap = {
    0x1B, 0x55, 0xAA, 0xFF, 0x00, 0xE4, 0x00, 0x00,
    0x39, 0x55, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00,
};
// clang-format on

// Two sprite blocks, {0, 1} and {0, 5}: background 0.
const rows escos_hires_pixels = canvas(48, 21, '0')
                                    .put(0, 0, "1")
                                    .fill(0, 1, 24, 1, '1')
                                    .put(23, 20, "1")
                                    .fill(24, 0, 24, 1, '5')
                                    .pixels;
// A sprite block is 24 pixels, or 3 bytes, wide and 21 rows high, so it takes 63 bytes. The first
// block has its top left pixel, a full second row, 18 empty rows and the bottom right pixel; the
// second has a full first row and 20 empty ones.
const bytes escos_hires_bitmap = bytes{0x80, 0, 0} + repeat(0xFF, 3) + repeat(0, 18 * 3) +
                                 bytes{0, 0, 1} + repeat(0xFF, 3) + repeat(0, 60);

// Blocks {14, 11, 6, 2}, {14, 11, 6, 1} and {14, 2, 9}: background 14, shared 11 and 6.
const rows escos_mc_pixels = canvas(72, 21, 'e')
                                 .put(0, 0, "eebb2266eeeeeeee66666666")
                                 .put(24, 0, "11111111bbbbbbbb666666ee")
                                 .put(48, 0, "2299eeee2222222299999999")
                                 .pixels;
// Two picture pixels make one two-bit code: %00 is the background 14, %01 and %11 are the shared
// colours 11 and 6, and %10 is the block's own colour. The row eebb2266 therefore gives %00 %01
// %10 %11 = 0x1B. The third block has two colours of its own, 2 and 9, for the single code %10,
// and is expected as 63 zero bytes.
const bytes escos_mc_bitmap = bytes{0x1B, 0x00, 0xFF} + repeat(0, 60) + bytes{0xAA, 0x55, 0xFC} +
                              repeat(0, 60) + repeat(0, 63);

// In hires the 1 bits and the high nibble in -v.bin belong to the lower colour: 77227722 is
// %00110011 = 0x33 with colours 0x27. In multicolor the colours besides the background take %01,
// %10 and %11 from the highest down. With background 0, the row 00cc7733 becomes 0x1B, with 0xC7
// in -v.bin and 3 in -c.bin; 255 in -c.bin means that no colour was left for %11. With -u the
// greatest cell comes first, so blocks of colour 3, 5, 3 have the map 1, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    EndToEnd, Conversion,
    testing::Values(
        conversion_case{
            "HiresByDefault",
            {{"pic.png", hires_pixels}},
            {"pic.png"},
            {{"pic.png.bin", hires_cell0 + repeat(0, 8)}, {"pic.png-v.bin", {0x27, 0x05}}},
            "",
            0,
            "",
            {"pic.png_map.bin", "pic.png-c.bin"}},
        conversion_case{"HiresUniqueCells",
                        {{"pic.png", canvas(24, 8, '5')
                                         .fill(8, 0, 8, 8, '7')
                                         .put(8, 0, "77227722")
                                         .put(8, 1, "22222222")
                                         .put(8, 3, "2")
                                         .put(15, 4, "2")
                                         .put(8, 5, "72727272")
                                         .pixels}},
                        {"-u", "pic.png"},
                        {{"pic.png.bin", hires_cell0 + repeat(0, 8)},
                         {"pic.png-v.bin", {0x27, 0x05}},
                         {"pic.png_map.bin", {1, 0, 1}}}},
        conversion_case{"CustomHeight",
                        {{"a.png", hires_pixels}, {"b.png", canvas(8, 4, '9').pixels}},
                        {"-y", "4", "a.png", "b.png"},
                        // Four cells of 8 x 4: the halves of the two cells.
                        {{"a.png.bin", bytes{0x33, 0xFF, 0x00, 0x80} + repeat(0, 4) +
                                           bytes{0x01, 0x55, 0x00, 0x00} + repeat(0, 4)},
                         {"a.png-v.bin", {0x27, 0x05, 0x27, 0x05}},
                         {"b.png.bin", repeat(0, 4)},
                         {"b.png-v.bin", {0x09}}},
                        "custom char height: 4\ncustom char height: 4\n"},
        conversion_case{"Multicolor",
                        {{"pic.png", mc_pixels}},
                        {"-mc", "pic.png"},
                        {{"pic.png.bin", mc_bitmap},
                         {"pic.png-c.bin", {3, 1}},
                         {"pic.png-v.bin", {0xC7, 0x42}}},
                        "bgcolor: 0\n"},
        conversion_case{"MulticolorDebug",
                        {{"pic.png", mc_pixels}},
                        {"-d", "-mc", "pic.png"},
                        {{"pic.png.bin", mc_bitmap}},
                        "Find bg colors...\nbgcolor: 0\n"},
        conversion_case{"MulticolorForcedBackground",
                        {{"pic.png", canvas(16, 8, '6')
                                         .fill(0, 0, 8, 8, '0')
                                         .put(0, 0, "00cc7733")
                                         .put(8, 0, "66996699")
                                         .pixels}},
                        {"pic.png", "-mc", "-bg", "6"},
                        // Cell 0 lacks the background among four colours: all %00.
                        {{"pic.png.bin", repeat(0, 8) + bytes{0x11} + repeat(0, 7)},
                         {"pic.png-c.bin", {255, 255}},
                         {"pic.png-v.bin", {0x00, 0x90}}}},
        conversion_case{
            "BackgroundCarriesToLaterFiles",
            {{"a.png", canvas(16, 8, '6').put(0, 0, "00112266").put(8, 0, "33445566").pixels},
             {"b.png", canvas(8, 8, '6').put(0, 0, "99999999").pixels}},
            {"-mc", "a.png", "b.png"},
            {{"a.png-c.bin", {0, 3}},
             {"a.png-v.bin", {0x21, 0x54}},
             {"b.png.bin", bytes{0x55} + repeat(0, 7)},
             {"b.png-c.bin", {255}},
             {"b.png-v.bin", {0x90}}},
            "bgcolor: 6\n"},
        conversion_case{"EscosHires",
                        {{"pic.png", escos_hires_pixels}},
                        {"-e2", "pic.png"},
                        {{"pic.png.bin", escos_hires_bitmap}, {"pic.png-colors.bin", {1, 5}}},
                        "bgcolor: 0\n",
                        0,
                        "",
                        {"pic.png-v.bin"}},
        conversion_case{"EscosHiresCarriesBackground",
                        {{"a.png", escos_hires_pixels},
                         {"b.png", canvas(24, 21, '9').fill(0, 10, 24, 11, '4').pixels}},
                        {"-e2", "a.png", "b.png"},
                        // Forced background 0 is in neither colour: every pixel a 1 bit.
                        {{"b.png.bin", repeat(0xFF, 63)}, {"b.png-colors.bin", {4}}},
                        "bgcolor: 0\n"},
        conversion_case{
            "EscosHalvedWidth",
            {{"pic.png", canvas(48, 21, '7').put(0, 0, "00").pixels}},
            {"-e", "pic.png"},
            {{"pic.png.bin", bytes{0x80, 0, 0} + repeat(0, 60)}, {"pic.png-colors.bin", {0}}},
            "bgcolor: 7\n"},
        conversion_case{
            "EscosCustomHeight",
            {{"pic.png", canvas(24, 16, '0').fill(0, 15, 24, 1, '3').pixels}},
            {"-e2", "-y", "16", "pic.png"},
            // Background 3, the higher colour: the colour 0 pixels are 1 bits.
            {{"pic.png.bin", repeat(0xFF, 45) + repeat(0, 3)}, {"pic.png-colors.bin", {0}}},
            "custom char height: 16\nbgcolor: 3\n"},
        conversion_case{
            "EscosMulticolor",
            {{"pic.png", escos_mc_pixels}},
            {"-mc", "-e2", "pic.png"},
            {{"pic.png.bin", escos_mc_bitmap}, {"pic.png-c.bin", {2, 1, 0}}, {"pic.png-v.bin", {}}},
            "bgcolor: 14\n$d025: 11\n$d026: 6\n"},
        conversion_case{"EscosMulticolorUnique",
                        {{"pic.png", canvas(72, 21, '3').fill(24, 0, 24, 21, '5').pixels}},
                        {"-e2", "-mc", "-u", "-bg", "0", "pic.png"},
                        // Shared colours 0 and 1 with -bg: each block's colour is its own.
                        {{"pic.png.bin", repeat(0xAA, 126)},
                         {"pic.png-c.bin", {5, 3}},
                         {"pic.png-v.bin", {}},
                         {"pic.png_map.bin", {1, 0, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every failure here ends with status 2 and a message that starts with the picture's name; the
// custom height line is still printed before it. Two cells {0, 1, 2, 3} and {4, 5, 6, 7} share
// nothing that could be the background. The sprite blocks {1, 2, 3, 4} and {1, 2, 5, 6} share only
// 1 and 2, one short of a background and two shared colours. In the last case the picture before
// the faulty one keeps its output, and the one after it is not converted.
INSTANTIATE_TEST_SUITE_P(
    EndToEndFailures, Conversion,
    testing::Values(
        conversion_case{"HeightNotAMultiple",
                        {{"pic.png", canvas(8, 12, '1').pixels}},
                        {"pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Height is not a multiple of 8\n",
                        {"pic.png.bin"}},
        conversion_case{"WidthNotAMultiple",
                        {{"pic.png", canvas(12, 8, '1').pixels}},
                        {"pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Width is not a multiple of 8\n"},
        conversion_case{"CustomHeightNotAMultiple",
                        {{"pic.png", canvas(8, 8, '1').pixels}},
                        {"-y", "10", "pic.png"},
                        {},
                        "custom char height: 10\n",
                        2,
                        "pic.png: Height is not a multiple of 10\n"},
        conversion_case{"SpriteWidthNotAMultiple",
                        {{"pic.png", canvas(32, 21, '1').pixels}},
                        {"-e2", "pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Width is not a multiple of 24\n"},
        conversion_case{"NegativeCustomHeight",
                        {{"pic.png", canvas(8, 8, '1').pixels}},
                        {"-y", "-8", "pic.png"},
                        {},
                        "custom char height: -8\n",
                        2,
                        "pic.png: Cell height must be positive, not -8\n",
                        {"pic.png.bin"}},
        conversion_case{"EscosWithOverlays",
                        {{"pic.png", canvas(24, 21, '1').pixels}},
                        {"-e2", "-s", "pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: -e and -e2 cannot be combined with -s\n",
                        {"pic.png.bin", "pic.png-sprites.bin", "pic.png-swap.a"}},
        conversion_case{"HiresThreeColors",
                        {{"pic.png", canvas(16, 8, '1').put(8, 0, "23").pixels}},
                        {"pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Too many colors!\n",
                        {"pic.png.bin", "pic.png-v.bin"}},
        conversion_case{"MulticolorFiveColors",
                        {{"pic.png", canvas(8, 8, '1').put(0, 0, "2345").pixels}},
                        {"-mc", "pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Too many colors in a single char!\n",
                        {"pic.png.bin"}},
        conversion_case{"MulticolorNoCommonColor",
                        {{"pic.png", canvas(16, 8, '0')
                                         .put(0, 0, "0123")
                                         .fill(8, 0, 8, 8, '4')
                                         .put(8, 0, "44556677")
                                         .pixels}},
                        {"-mc", "pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Can't find background color!\n"},
        conversion_case{
            "MulticolorFiveColorsWithForcedBackground",
            {{"pic.png", canvas(8, 8, '1').put(0, 0, "11223344").put(0, 1, "55").pixels}},
            {"-mc", "-bg", "0", "pic.png"},
            {},
            "",
            2,
            "pic.png: Too many colors in a single char after downsampling!\n",
            {"pic.png.bin", "pic.png-c.bin", "pic.png-v.bin"}},
        conversion_case{
            "EscosMulticolorTooFewCandidates",
            {{"pic.png", canvas(48, 21, '1').put(0, 0, "234").put(24, 0, "256").pixels}},
            {"-e2", "-mc", "pic.png"},
            {},
            "",
            2,
            "pic.png: Too few possible bgcolors found!\n\n",
            {"pic.png.bin"}},
        conversion_case{"EscosMulticolorFiveColors",
                        {{"pic.png", canvas(24, 21, '1').put(0, 0, "2345").pixels}},
                        {"-mc", "-e2", "pic.png"},
                        {},
                        "",
                        2,
                        "pic.png: Too many colors in a single sprite block!\n"},
        conversion_case{"LaterFilesAreNotConverted",
                        {{"a.png", canvas(8, 8, '1').pixels},
                         {"b.png", canvas(8, 8, '1').put(0, 0, "123").pixels},
                         {"c.png", canvas(8, 8, '1').pixels}},
                        {"a.png", "b.png", "c.png"},
                        {{"a.png.bin", repeat(0, 8)}, {"a.png-v.bin", {1}}},
                        "",
                        2,
                        "b.png: Too many colors!\n",
                        {"b.png.bin", "b.png-v.bin", "c.png.bin", "c.png-v.bin"}}),
    [](const auto& info) { return std::string(info.param.name); });

/// 257 distinct two-colour cells in one column: cell i shows its number in binary.
rows distinct_cells_picture(int count) {
    // The cells are stacked in one column, so cell i covers the rows from 8 * i.
    canvas pixels(8, 8 * count, '0');
    for (int i = 0; i < count; ++i) {
        // Nine bits are needed because cell 256 differs from cell 0 only in bit 8.
        for (int bit = 0; bit < 9; ++bit) {
            if ((i >> bit) & 1) {
                // The lowest bit is at the left: cell 5 starts with the row 10100000. Bit 8 goes
                // to the first column of the second row.
                pixels.put(bit % 8, 8 * i + bit / 8, "1");
            }
        }
    }
    return pixels.pixels;
}

// 257 is the smallest number of cells beyond the limit. None of the three output files may be
// there, so the limit has to be noticed before anything is written.
TEST(EndToEndUnique, MoreThan256UniqueCells) {
    run_case({"TooMany",
              {{"pic.png", distinct_cells_picture(257)}},
              {"-u", "pic.png"},
              {},
              "",
              2,
              "pic.png: More than 256 unique chars!\n",
              {"pic.png.bin", "pic.png-v.bin", "pic.png_map.bin"}});
}

// The largest number of unique cells that is accepted: positions 0 to 255 still fit into the
// single byte that each cell has in the map.
TEST(EndToEndUnique, Exactly256UniqueCells) {
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), distinct_cells_picture(256));
    testing_support::run_result result = run_zarnit({"-u", "pic.png"}, dir.path().string());
    // Fatal, because the files read below mean nothing after a failed run; the program's own
    // message is shown with the failure.
    ASSERT_EQ(result.exit_status, 0) << result.err;
    bytes map = file_bytes(dir.file("pic.png_map.bin"));
    // Has to be fatal too, as map[0] must not be read from an empty vector.
    ASSERT_EQ(map.size(), 256u);
    // Cell 0 (all colour 0) is the smallest cell and so the last unique entry.
    EXPECT_EQ(map[0], 255);
    // One colour byte for each unique cell. As all cells differ, that is as many as the picture
    // has.
    EXPECT_EQ(file_bytes(dir.file("pic.png-v.bin")).size(), 256u);
}

// Output files that cannot be written end the run with the file's name and the reason.
TEST(EndToEndOutputFailures, OutputFileCannotBeCreated) {
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), hires_pixels);
    // A directory that already has the name of the output file makes opening it fail, even for
    // root, whom permissions would not stop.
    std::filesystem::create_directory(dir.file("pic.png-v.bin"));
    testing_support::run_result result = run_zarnit({"pic.png"}, dir.path().string());
    EXPECT_EQ(result.exit_status, 2);
    EXPECT_EQ(result.err, "pic.png-v.bin: Is a directory\n");
}

TEST(EndToEndOutputFailures, DiskFull) {
    // Linux offers this device, on which each write fails as if the disk were full. Where it is
    // missing the test fails instead of being skipped.
    if (!file_exists("/dev/full")) {
        GTEST_FAIL() << "/dev/full is missing";
    }
    struct full_case {
        const char* file;
        std::vector<std::string> arguments;
    };
    // The bitmap, the colours and the map are tried in turn; only the map needs -u. These files
    // are a few bytes long, so with buffered output the error may not show until the data is
    // flushed or the file is closed.
    for (const full_case& c :
         {full_case{"pic.png.bin", {"pic.png"}}, full_case{"pic.png-v.bin", {"pic.png"}},
          full_case{"pic.png_map.bin", {"-u", "pic.png"}}}) {
        SCOPED_TRACE(c.file);
        // A new directory for each round, so that just one of the output files leads to the full
        // device.
        scoped_temp_dir dir;
        write_palette_png(dir.file("pic.png"), hires_pixels);
        // The link has to exist before the run. Opening the output then follows it and succeeds,
        // and the failure comes from the write.
        std::filesystem::create_symlink("/dev/full", dir.file(c.file));
        testing_support::run_result result = run_zarnit(c.arguments, dir.path().string());
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_EQ(result.err, std::string(c.file) + ": No space left on device\n");
    }
}

TEST(EndToEndOutputFailures, ReadOnlyDirectory) {
    // Root may write to a directory whatever its permission bits say, so the expected error would
    // not occur.
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), hires_pixels);
    // Done after the picture is written, since no file can be created from here on. Only the
    // owner's write bit goes; the picture can still be found and read.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    testing_support::run_result result = run_zarnit({"pic.png"}, dir.path().string());
    // Given back before the checks, because files in a directory without write permission cannot
    // be deleted when the test cleans up.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(result.exit_status, 2);
    // The message names the bitmap, so that is the first output file the program tries to create.
    EXPECT_EQ(result.err, "pic.png.bin: Permission denied\n");
}

}  // namespace
}  // namespace zarnit
