/*
 * Runs the real binary in FLI mode on small pictures and checks the files it writes byte for byte,
 * or its error when a cell cannot be shown. Pictures are written as wide pixels and doubled to
 * full width before they are saved. Background 0 is forced, so the expected bit pairs do not
 * depend on a background search. FLI can change the two screen colours on each line of a cell,
 * while the colour RAM colour holds for the whole cell, and the pictures are built around that
 * difference.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_result;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;
using testing_support::write_palette_png;
using bytes = std::vector<std::uint8_t>;

/// A row of two cells from rows of 4 wide pixels each, every wide pixel doubled.
std::vector<std::string> doubled(const std::vector<std::string>& rows) {
    std::vector<std::string> picture;
    for (const std::string& row : rows) {
        std::string wide;
        for (char pixel : row) {
            // "32100000" becomes "3322110000000000", 16 columns or two cells.
            wide += std::string(2, pixel);
        }
        picture.push_back(wide);
    }
    return picture;
}

TEST(FliConversion, WritesBitmapColorRamAndEightScreens) {
    scoped_temp_dir dir;
    // Cell 0: rows {3, 2, 1} and {5, 4, 3} share 3, the colour RAM colour. Cell 1 is empty.
    write_palette_png(dir.file("pic.png"),
                      doubled({"32100000", "54300000", "21000000", "00000000", "00000000",
                               "00000000", "00000000", "00000000"}));
    run_result run = run_zarnit({"-fli", "-bg", "0", "pic.png"}, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // clang-format off
    EXPECT_EQ(file_bytes(dir.file("pic.png.bin")), (bytes{
        0xd8, 0x6c, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // clang-format on
    EXPECT_EQ(file_bytes(dir.file("pic.png-c.bin")), (bytes{3, 0}));
    bytes screens(8 * 1024, 0);
    screens[0 * 1024] = 0x21;
    screens[1 * 1024] = 0x54;
    screens[2 * 1024] = 0x21;
    EXPECT_EQ(file_bytes(dir.file("pic.png-v.bin")), screens);
}

TEST(FliConversion, StopsOnCellsItCannotShow) {
    struct failure_case {
        const char* name;
        std::vector<std::string> rows;
        const char* message;
    };
    const failure_case cases[] = {
        {"NoCommonColor", {"12300000", "45600000"}, "pic.png: No possible char color found!\n"},
        {"FourColorRow",
         {"12300000", "12340000"},
         "pic.png: Too many colors in a single FLI row!\n"},
    };
    for (const failure_case& c : cases) {
        SCOPED_TRACE(c.name);
        scoped_temp_dir dir;
        std::vector<std::string> rows = c.rows;
        // Fills the picture up to the eight lines of one cell with background.
        rows.resize(8, "00000000");
        write_palette_png(dir.file("pic.png"), doubled(rows));
        run_result run = run_zarnit({"-fli", "-bg", "0", "pic.png"}, dir.path().string());
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err, c.message);
        // Nothing of the failed conversion is written.
        for (const char* suffix : {".bin", "-c.bin", "-v.bin"}) {
            EXPECT_FALSE(file_exists(dir.file(std::string("pic.png") + suffix))) << suffix;
        }
    }
}

}  // namespace
}  // namespace zarnit
