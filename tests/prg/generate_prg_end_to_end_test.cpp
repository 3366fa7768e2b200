// zarnit -p with the real assembler on real conversions: the written source, the printed
// command and the assembled program as a memory image.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "prg/asm6510.h"
#include "prg/generate_prg.h"
#include "support/test_support.h"

namespace {

using zarnit::Asm6510::prg_kind;
using zarnit::testing_support::file_bytes;
using zarnit::testing_support::file_exists;
using zarnit::testing_support::run_zarnit;
using zarnit::testing_support::scoped_temp_dir;
using zarnit::testing_support::write_bytes;
using zarnit::testing_support::write_palette_png;

// The folder of the built zarnit, which the tests start by its path: its assembler is the
// one linked beside it.
std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

// 16 x 8 pixels: two cells of two colours each, drawn in pixel pairs, so that every mode can
// show them.
const std::vector<std::string> tile_rows = {
    "001100116666eeee", "001100116666eeee", "11001100eeee6666", "11001100eeee6666",
    "0000111166ee66ee", "0000111166ee66ee", "1111000066666666", "1111000066666666",
};

// The tile repeated over the 320 x 200 pixels that the display programs show.
std::vector<std::string> screen_rows() {
    // Twenty copies of a 16-character tile row make 320 columns, and the eight tile rows repeat
    // downwards: row 10, for example, uses tile row 2.
    std::vector<std::string> rows;
    for (int y = 0; y < 200; ++y) {
        std::string row;
        for (int x = 0; x < 320; x += 16) {
            row += tile_rows[static_cast<std::size_t>(y % 8)];
        }
        rows.push_back(row);
    }
    return rows;
}

// Must stay below tile_rows: namespace-scope objects of one source file are built in order of
// definition, and screen_rows() reads that vector.
const std::vector<std::string> picture_rows = screen_rows();

// Collects the numbers of the "bgcolor: " lines in printed order. A match counts only at the start
// of the output or just after a newline, so the same words inside a longer line are skipped.
// std::stoi stops at the first character after the digits, so "bgcolor: 6" followed by more lines
// gives 6.
std::vector<int> printed_backgrounds(const std::string& out) {
    std::vector<int> backgrounds;
    const std::string prefix = "bgcolor: ";
    for (std::size_t at = out.find(prefix); at != std::string::npos;
         at = out.find(prefix, at + 1)) {
        if (at == 0 || out[at - 1] == '\n') {
            backgrounds.push_back(std::stoi(out.substr(at + prefix.size())));
        }
    }
    return backgrounds;
}

struct mode_case {
    const char* name;
    std::vector<std::string> options;
    prg_kind kind;
    int forced_bg = 255;  // the -bg value, which prints no "bgcolor" line
};

void PrintTo(const mode_case& c, std::ostream* os) {
    *os << c.name;
}

class GenerateProgram : public testing::TestWithParam<mode_case> {};

// Checks one run at three levels: the command that ends the output, the source text, and the
// position of every data file in the assembled program. Expected values come from the template and
// from what the run printed, so no colour choice of the converter is fixed here.
TEST_P(GenerateProgram, AssemblesTheRoutineWithTheDataFilesAtTheirAddresses) {
    const mode_case& c = GetParam();
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), picture_rows);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-border", "14", "-p", "pic.png"});
    auto run = run_zarnit(arguments, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::string command = tool_dir() + "acme pic.png.a\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap, and
    // substr would throw instead of reporting a failure.
    ASSERT_GE(run.out.size(), command.size());
    EXPECT_EQ(run.out.substr(run.out.size() - command.size()), command);

    std::vector<int> backgrounds = printed_backgrounds(run.out);
    // The first printed background fills the template's first background value. If none was
    // printed, the case's forced_bg is expected in the source.
    int bg = backgrounds.empty() ? c.forced_bg : backgrounds[0];
    // Only a second "bgcolor" line supplies this value; with one line or none the source must hold
    // 0.
    int bg2 = backgrounds.size() > 1 ? backgrounds[1] : 0;
    const auto& chosen = zarnit::Asm6510::get_template(c.kind);
    std::vector<std::uint8_t> source = file_bytes(dir.file("pic.png.a"));
    EXPECT_EQ(std::string(source.begin(), source.end()),
              zarnit::fill_placeholders(chosen.text, {"pic.png", 14, bg, bg2}));

    std::vector<std::uint8_t> prg = file_bytes(dir.file("pic.png.prg"));
    // Guards the two reads below and requires at least one byte after the load address.
    ASSERT_GT(prg.size(), 2u);
    // The load address is stored low byte first, so the bytes 01 08 give $0801.
    EXPECT_EQ(prg[0] | prg[1] << 8, 0x0801);
    for (const auto& block : chosen.data_files) {
        SCOPED_TRACE(block.suffix);
        std::vector<std::uint8_t> data =
            file_bytes(dir.file(std::string("pic.png") + block.suffix));
        // An empty file would match at any offset and prove nothing.
        ASSERT_FALSE(data.empty());
        // Turns a memory address into a file offset: subtract the load address, then add its two
        // header bytes. A block at $6000 starts at 24576 - 2049 + 2 = 22529.
        std::size_t offset = static_cast<std::size_t>(block.address - 0x0801 + 2);
        // Has to come before std::equal, which is given no end for the program and would read past
        // it.
        ASSERT_LE(offset + data.size(), prg.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), prg.begin() + offset));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GenerateProgram,
    testing::Values(mode_case{"Hires", {"-h"}, prg_kind::hires},
                    mode_case{"Multicolor", {"-mc"}, prg_kind::multicolor},
                    mode_case{"MulticolorIgnoresOverlays", {"-mc", "-s"}, prg_kind::multicolor},
                    mode_case{
                        "MulticolorForcedBackground", {"-mc", "-bg", "3"}, prg_kind::multicolor, 3},
                    mode_case{"HiresCharHeight8", {"-h", "-y", "8"}, prg_kind::hires},
                    mode_case{"Overlays", {"-s"}, prg_kind::sprite_overlay},
                    mode_case{"Fli", {"-fli", "-bg", "0"}, prg_kind::fli, 0},
                    mode_case{"Mci", {"-mci"}, prg_kind::mci},
                    mode_case{"Asslace", {"-ass"}, prg_kind::asslace}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateProgramFailure, AFailedAssemblerRunStopsTheRunWithItsExitCode) {
    // zarnit started through a path runs the assembler beside it: here a stand-in that fails.
    scoped_temp_dir dir;
    std::filesystem::create_directory(dir.file("tools"));
    // The tool is copied because it looks for the assembler beside itself; the real one next to
    // the built binary stays untouched.
    std::filesystem::copy_file(ZARNIT_BINARY, dir.file("tools/zarnit"));
    const std::string failing = "#!/bin/sh\nexit 3\n";
    write_bytes(dir.file("tools/acme"), std::vector<std::uint8_t>(failing.begin(), failing.end()));
    // The script needs execute permission, or the run would fail on starting it and not on its
    // exit code.
    std::filesystem::permissions(dir.file("tools/acme"), std::filesystem::perms::owner_all);
    write_palette_png(dir.file("pic.png"), picture_rows);
    write_palette_png(dir.file("next.png"), picture_rows);
    auto run = zarnit::testing_support::run_program(
        dir.file("tools/zarnit"), {"-p", "pic.png", "next.png"}, dir.path().string());
    // The script's 3 shows up only in the message; zarnit itself ends with 2.
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err, "Command " + dir.file("tools/") + "acme pic.png.a exited with code 3\n");
    // Nothing of the failed file stays.
    EXPECT_FALSE(file_exists(dir.file("pic.png.a")));
    EXPECT_FALSE(file_exists(dir.file("pic.png.bin")));
    EXPECT_FALSE(file_exists(dir.file("pic.png.prg")));
    // The second picture must have no output either, as the failure on the first one ends the
    // whole run.
    EXPECT_FALSE(file_exists(dir.file("next.png.bin")));
}

// The templates put the file name between double quotes, so a quote within the name would end that
// string early. The name is refused before any output is kept.
TEST(GenerateProgramFailure, UnsafeFileNameStopsTheRunBeforeTheDataFiles) {
    scoped_temp_dir dir;
    write_palette_png(dir.file("a\"b.png"), picture_rows);
    auto run = run_zarnit({"-p", "a\"b.png"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err,
              "Cannot make the display program of a\"b.png: the assembler cannot take a file "
              "name that holds a double quote\n");
    EXPECT_FALSE(file_exists(dir.file("a\"b.png-v.bin")));
    EXPECT_FALSE(file_exists(dir.file("a\"b.png.a")));
}

}  // namespace
