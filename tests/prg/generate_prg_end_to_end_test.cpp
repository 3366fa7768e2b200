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
using zarnit::testing_support::write_palette_png;

// The folder of the built zarnit, which the tests start by its path: its assembler is the
// one linked beside it.
std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

// 16 x 8 pixels: two cells of two colours each, drawn in pixel pairs, so that every mode can
// show them.
const std::vector<std::string> picture_rows = {
    "001100116666eeee", "001100116666eeee", "11001100eeee6666", "11001100eeee6666",
    "0000111166ee66ee", "0000111166ee66ee", "1111000066666666", "1111000066666666",
};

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

TEST_P(GenerateProgram, AssemblesTheRoutineWithTheDataFilesAtTheirAddresses) {
    const mode_case& c = GetParam();
    scoped_temp_dir dir;
    write_palette_png(dir.file("pic.png"), picture_rows);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-border", "14", "-p", "pic.png"});
    auto run = run_zarnit(arguments, dir.path().string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    std::string command = tool_dir() + "acme pic.png.a\n";
    ASSERT_GE(run.out.size(), command.size());
    EXPECT_EQ(run.out.substr(run.out.size() - command.size()), command);

    std::vector<int> backgrounds = printed_backgrounds(run.out);
    int bg = backgrounds.empty() ? c.forced_bg : backgrounds[0];
    int bg2 = backgrounds.size() > 1 ? backgrounds[1] : 0;
    const auto& chosen = zarnit::Asm6510::get_template(c.kind);
    std::vector<std::uint8_t> source = file_bytes(dir.file("pic.png.a"));
    EXPECT_EQ(std::string(source.begin(), source.end()),
              zarnit::fill_placeholders(chosen.text, {"pic.png", 14, bg, bg2}));

    std::vector<std::uint8_t> prg = file_bytes(dir.file("pic.png.prg"));
    ASSERT_GT(prg.size(), 2u);
    EXPECT_EQ(prg[0] | prg[1] << 8, 0x0801);
    for (const auto& block : chosen.data_files) {
        SCOPED_TRACE(block.suffix);
        std::vector<std::uint8_t> data =
            file_bytes(dir.file(std::string("pic.png") + block.suffix));
        ASSERT_FALSE(data.empty());
        std::size_t offset = static_cast<std::size_t>(block.address - 0x0801 + 2);
        ASSERT_LE(offset + data.size(), prg.size());
        EXPECT_TRUE(std::equal(data.begin(), data.end(), prg.begin() + offset));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, GenerateProgram,
    testing::Values(
        mode_case{"Hires", {"-h"}, prg_kind::hires},
        mode_case{"Multicolor", {"-mc"}, prg_kind::multicolor},
        mode_case{"MulticolorIgnoresOverlays", {"-mc", "-s"}, prg_kind::multicolor},
        mode_case{"MulticolorForcedBackground", {"-mc", "-bg", "3"}, prg_kind::multicolor, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenerateProgramFailure, DataLargerThanTheMemoryMapStopsTheRun) {
    // 640 x 416 pixels: 4160 cells, more screen RAM than the 4096 bytes before $6000.
    scoped_temp_dir dir;
    std::vector<std::string> rows(416, std::string(640, '0'));
    write_palette_png(dir.file("big.png"), rows);
    write_palette_png(dir.file("next.png"), picture_rows);
    auto run = run_zarnit({"-h", "-p", "big.png", "next.png"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.err,
              "big.png-v.bin: 4160 bytes do not fit in the display program, which has room for "
              "4096 bytes from $5000 to $5FFF\n");
    // Nothing of the failed file is written.
    EXPECT_FALSE(file_exists(dir.file("big.png.bin")));
    EXPECT_FALSE(file_exists(dir.file("big.png.a")));
    EXPECT_FALSE(file_exists(dir.file("next.png.bin")));
}

TEST(GenerateProgramFailure, AFailedAssemblerRunStopsTheRunWithItsExitCode) {
    // ESCOS hires writes sprite blocks and no screen RAM, so the hires routine's include of
    // "-v.bin" fails in the assembler, whose own message comes first.
    scoped_temp_dir dir;
    std::vector<std::string> rows(21, std::string(48, '1'));  // -e halves the width
    write_palette_png(dir.file("pic.png"), rows);
    auto run = run_zarnit({"-e", "-p", "pic.png"}, dir.path().string());
    EXPECT_EQ(run.exit_status, 2);
    std::string message = "Command " + tool_dir() + "acme pic.png.a exited with code 1\n";
    ASSERT_GT(run.err.size(), message.size());
    EXPECT_EQ(run.err.substr(run.err.size() - message.size()), message);
    EXPECT_FALSE(file_exists(dir.file("pic.png.a")));
    EXPECT_FALSE(file_exists(dir.file("pic.png.bin")));
    EXPECT_FALSE(file_exists(dir.file("pic.png.prg")));
}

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
