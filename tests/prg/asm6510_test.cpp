#include "prg/asm6510.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "prg/generate_prg.h"
#include "prg/mini_6510.h"
#include "support/test_support.h"

namespace {

using zarnit::Asm6510::get_template;
using zarnit::Asm6510::prg_kind;
using zarnit::testing_support::file_bytes;
using zarnit::testing_support::mini_6510;
using zarnit::testing_support::scoped_temp_dir;

constexpr int load_address = 0x0801;
constexpr int border = 11;
constexpr int background = 6;
constexpr int background2 = 9;

const std::vector<std::uint8_t> basic_line = {0x0b, 0x08, 0xef, 0x00, 0x9e, 0x32,
                                              0x30, 0x36, 0x31, 0x00, 0x00, 0x00};

struct data_file {
    std::string suffix;
    int address;
    int size;
};

struct template_case {
    const char* name;
    prg_kind kind;
    std::vector<data_file> files;  // in the order of the memory map
};

void PrintTo(const template_case& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<template_case> template_cases = {
    {"Hires", prg_kind::hires, {{"-v.bin", 0x5000, 1000}, {".bin", 0x6000, 8000}}},
    {"SpriteOverlay",
     prg_kind::sprite_overlay,
     {{"-sprites.bin", 0x4000, 3 * 64}, {"-v.bin", 0x5000, 1000}, {".bin", 0x6000, 8000}}},
    {"Multicolor",
     prg_kind::multicolor,
     {{"-c.bin", 0x2000, 1000}, {"-v.bin", 0x4000, 1000}, {".bin", 0x6000, 8000}}},
    {"Fli",
     prg_kind::fli,
     {{"-c.bin", 0x3c00, 1000}, {"-v.bin", 0x4000, 8192}, {".bin", 0x6000, 8000}}},
    {"Mci",
     prg_kind::mci,
     {{"-c.bin", 0x2000, 1000},
      {"1-v.bin", 0x4000, 1000},
      {"1.bin", 0x6000, 8000},
      {"2-v.bin", 0x8000, 1000},
      {"2.bin", 0xa000, 8000}}},
    {"Asslace",
     prg_kind::asslace,
     {{"-c.bin", 0x2000, 1000},
      {"1-v.bin", 0x4000, 1000},
      {"1.bin", 0x6000, 8000},
      {"2-v.bin", 0x8000, 1000},
      {"2.bin", 0xa000, 8000}}},
};

const template_case& case_of(prg_kind kind) {
    for (const template_case& c : template_cases) {
        if (c.kind == kind) {
            return c;
        }
    }
    throw std::logic_error("no case");
}

std::vector<std::uint8_t> pattern(int size, int seed) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 31 + i / 256 + seed);
    }
    return bytes;
}

// The smallest raster code that keeps the contract of "-swap.a": it starts at swap_start,
// sets a sprite pointer through sprite_ptrs, re-arms itself and leaves through return.
const char* const swap_stub = R"asm(
        lda #2
        sta sprite_ptrs + 0
        lda #24
        sta $d012
        lda #<swap_start
        sta $0314
        lda #>swap_start
        sta $0315
        jmp return
)asm";

// An assembled template over patterned data files of the usual sizes.
struct assembled {
    scoped_temp_dir dir;
    std::vector<std::uint8_t> prg;

    explicit assembled(prg_kind kind) {
        const template_case& c = case_of(kind);
        int seed = 1;
        for (const data_file& file : c.files) {
            zarnit::testing_support::write_bytes(dir.file("pic" + file.suffix),
                                                 pattern(file.size, seed++));
        }
        if (kind == prg_kind::sprite_overlay) {
            std::ofstream(dir.file("pic-swap.a")) << swap_stub;
        }
        std::ofstream(dir.file("pic.a")) << zarnit::fill_placeholders(
            get_template(kind).text, {"pic", border, background, background2});
        std::string acme = (std::filesystem::path(ZARNIT_BINARY).parent_path() / "acme").string();
        auto run = zarnit::testing_support::run_program(acme, {"pic.a"}, dir.path().string());
        EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        prg = file_bytes(dir.file("pic.prg"));
    }

    int at(int address) const {
        std::size_t offset = static_cast<std::size_t>(address - load_address + 2);
        return offset < prg.size() ? prg[offset] : -1;
    }
    std::vector<std::uint8_t> bytes(int address, int count) const {
        std::vector<std::uint8_t> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(static_cast<std::uint8_t>(at(address + i)));
        }
        return out;
    }
};

int count_of(const std::string& text, const std::string& word) {
    int count = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++count;
    }
    return count;
}

TEST(TemplateTexts, EachBeginsWithTheHeader) {
    for (const template_case& c : template_cases) {
        SCOPED_TRACE(c.name);
        const std::string& text = get_template(c.kind).text;
        ASSERT_GT(text.size(), zarnit::Asm6510::prg_header.size());
        EXPECT_EQ(text.substr(0, zarnit::Asm6510::prg_header.size()), zarnit::Asm6510::prg_header);
    }
}

TEST(TemplateTexts, ColourPlaceholdersStandWhereTheRoutinesSetColours) {
    struct expectation {
        prg_kind kind;
        int bg, bg1, bg2;
    };
    // Hires takes both colours of a cell from screen RAM, so $D021 gets the border colour.
    // The two-frame routines set each frame's own background at its switch.
    const std::vector<expectation> expectations = {
        {prg_kind::hires, 0, 0, 0},      {prg_kind::sprite_overlay, 0, 0, 0},
        {prg_kind::multicolor, 1, 0, 0}, {prg_kind::fli, 1, 0, 0},
        {prg_kind::mci, 1, 1, 1},        {prg_kind::asslace, 1, 1, 1},
    };
    for (const expectation& e : expectations) {
        SCOPED_TRACE(case_of(e.kind).name);
        const std::string& text = get_template(e.kind).text;
        EXPECT_EQ(count_of(text, "#__BGCOLOR__"), e.bg);
        EXPECT_EQ(count_of(text, "#__BGCOLOR1__"), e.bg1);
        EXPECT_EQ(count_of(text, "#__BGCOLOR2__"), e.bg2);
        EXPECT_EQ(count_of(text, "__BGCOLOR"), e.bg + e.bg1 + e.bg2);
        EXPECT_GE(count_of(text, "#__BORDERCOLOR__"), 1);
        EXPECT_EQ(count_of(text, "__BORDERCOLOR__"), count_of(text, "#__BORDERCOLOR__"));
    }
}

TEST(TemplateTexts, MemoryMapsListTheDataFilesAtTheirAddresses) {
    for (const template_case& c : template_cases) {
        SCOPED_TRACE(c.name);
        const auto& blocks = get_template(c.kind).data_files;
        ASSERT_EQ(blocks.size(), c.files.size());
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].suffix, c.files[i].suffix);
            EXPECT_EQ(blocks[i].address, c.files[i].address);
            EXPECT_GE(blocks[i].room, c.files[i].size);
            // The room ends at the next block, or at the I/O area for the last one.
            int end = i + 1 < blocks.size() ? blocks[i + 1].address : 0xd000;
            if (c.kind == prg_kind::asslace && (blocks[i].address & 0x3fff) == 0) {
                end = blocks[i].address + 0x400;  // the sprite shape behind the screen RAM
            }
            EXPECT_EQ(blocks[i].address + blocks[i].room, end);
        }
    }
}

class AssembledTemplate : public testing::TestWithParam<template_case> {};

TEST_P(AssembledTemplate, LoadsTheBasicLineTheRoutineAndEachDataFileAtItsAddress) {
    assembled program(GetParam().kind);
    ASSERT_GT(program.prg.size(), 14u);
    EXPECT_EQ(program.prg[0], 0x01);
    EXPECT_EQ(program.prg[1], 0x08);
    EXPECT_EQ(program.bytes(0x0801, 12), basic_line);
    int seed = 1;
    for (const data_file& file : GetParam().files) {
        SCOPED_TRACE(file.suffix);
        EXPECT_EQ(program.bytes(file.address, file.size), pattern(file.size, seed++));
    }
    // The SYS 2061 enters the routine at $080D: run it up to its endless loop or its first
    // wait for a raster line, and it must have written to the VIC-II.
    mini_6510 cpu(program.prg);
    cpu.run(0x080d, 20000);
    EXPECT_FALSE(cpu.values_written(0xd020).empty());
    EXPECT_EQ(cpu.values_written(0xd020).front(), border);
}

INSTANTIATE_TEST_SUITE_P(AllTemplates, AssembledTemplate, testing::ValuesIn(template_cases),
                         [](const auto& info) { return std::string(info.param.name); });

using write_list = std::vector<std::pair<int, int>>;

// The writes to the chip registers and vectors, without the colour RAM copy.
write_list register_writes(const mini_6510& cpu, std::size_t limit) {
    write_list out;
    for (const auto& w : cpu.writes) {
        bool colour_ram = w.address >= 0xd800 && w.address < 0xdc00;
        bool zero_page = w.address < 0x100 && w.address != 0x01;
        if (!colour_ram && !zero_page && out.size() < limit) {
            out.emplace_back(w.address, w.value);
        }
    }
    return out;
}

void expect_colour_ram_copied(const mini_6510& cpu, const std::vector<std::uint8_t>& image) {
    for (std::size_t i = 0; i < 1024; ++i) {
        int expected = i < image.size() ? image[i] : 0;
        ASSERT_EQ(cpu.memory[0xd800 + i], expected) << "colour RAM byte " << i;
    }
}

TEST(StartUp, HiresAndSpriteOverlayProgramTheVicAndTheRasterInterrupt) {
    {
        assembled program(prg_kind::hires);
        mini_6510 cpu(program.prg);
        cpu.run(0x080d);
        EXPECT_EQ(register_writes(cpu, 99), (write_list{{0xd011, 0x3b},
                                                        {0xdd00, 0x16},
                                                        {0xd018, 0x48},
                                                        {0xd020, border},
                                                        {0xd021, border}}));
    }
    assembled program(prg_kind::sprite_overlay);
    mini_6510 cpu(program.prg);
    cpu.run(0x080d);
    write_list writes = register_writes(cpu, 99);
    ASSERT_EQ(writes.size(), 12u);
    int swap_start = writes[8].second | writes[9].second << 8;
    EXPECT_EQ(writes, (write_list{{0xd011, 0x3b},
                                  {0xdd00, 0x16},
                                  {0xd018, 0x48},
                                  {0xd020, border},
                                  {0xd021, border},
                                  {0xd015, 0xff},
                                  {0xdc0d, 0x7f},
                                  {0xdd0d, 0x7f},
                                  {0x0314, swap_start & 0xff},
                                  {0x0315, swap_start >> 8},
                                  {0xd01a, 0xf1},
                                  {0xd019, 0x00}}));  // the acknowledging shift of $D019
    // `return` lies right before swap_start: $D019 <- 1, pull Y, X and A, return from the
    // interrupt.
    EXPECT_EQ(program.bytes(swap_start - 11, 11),
              (std::vector<std::uint8_t>{0xa9, 0x01, 0x8d, 0x19, 0xd0, 0x68, 0xa8, 0x68, 0xaa, 0x68,
                                         0x40}));
    // The stub starts at swap_start and stores through sprite_ptrs = $53F8.
    EXPECT_EQ(program.bytes(swap_start, 5),
              (std::vector<std::uint8_t>{0xa9, 0x02, 0x8d, 0xf8, 0x53}));
}

TEST(StartUp, MulticolorSetsUpTheBitmapAndCopiesTheColourRam) {
    assembled program(prg_kind::multicolor);
    mini_6510 cpu(program.prg);
    cpu.run(0x080d);
    EXPECT_EQ(register_writes(cpu, 99), (write_list{{0xd016, 0x10},
                                                    {0xd011, 0xbb},
                                                    {0xdd00, 0x16},
                                                    {0xd018, 0x08},
                                                    {0xd020, border},
                                                    {0xd021, background}}));
    expect_colour_ram_copied(cpu, file_bytes(program.dir.file("pic-c.bin")));
}

TEST(StartUp, FliFillsItsTablesAndVectorsBeforeTheFirstInterrupt) {
    assembled program(prg_kind::fli);
    ASSERT_EQ(program.at(0x080d), 0x4c);  // jmp start
    mini_6510 cpu(program.prg);
    cpu.run(0x080d);
    EXPECT_EQ(register_writes(cpu, 99),
              (write_list{{0x01, 0x35},
                          {0xdc0d, 0x7f},
                          {0xd011, 0x2b},
                          {0xd012, 0x2d},
                          {0xd016, 0x18},
                          {0xd018, 0x09},
                          {0xdd00, 0x96},
                          {0xd020, border},
                          {0xd021, background},
                          {0xd015, 0x00},
                          {0xfffe, 0x00},
                          {0xffff, 0x10},
                          {0xfffa, cpu.memory[0xfffa]},
                          {0xfffb, 0x10},
                          {0xd01a, 0x01},
                          {0xd019, 0xff}}));  // the acknowledging decrement of $D019
    expect_colour_ram_copied(cpu, file_bytes(program.dir.file("pic-c.bin")));
    // The NMI handler only returns.
    EXPECT_EQ(cpu.memory[0x1000 | cpu.memory[0xfffa]], 0x40);
    for (int x = 0; x < 256; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(cpu.memory[0x0e00 + x], ((x * 16) & 0x70) | 0x08);
        // line x of the picture is raster line 51 + x: vertical scroll 3 first
        EXPECT_EQ(cpu.memory[0x0f00 + x], ((x + 3) & 7) | 0x38);
    }
    EXPECT_EQ(cpu.memory[0x0e08], 0x08);
    EXPECT_EQ(cpu.memory[0x0e07], 0x78);
    EXPECT_EQ(cpu.memory[0x0f00], 0x3b);
    EXPECT_EQ(cpu.memory[0x0f04], 0x3f);
    EXPECT_EQ(cpu.memory[0x0f05], 0x38);
}

// The interrupt handlers are counted in cycles, so their code is checked byte for byte.
TEST(FliHandlers, KeepTheirCycleCounts) {
    assembled program(prg_kind::fli);
    // clang-format off
    const std::vector<std::uint8_t> irq0 = {
        0x48,                   // pha
        0xce, 0x19, 0xd0,       // dec $d019
        0xee, 0x12, 0xd0,       // inc $d012
        0xa9, 0x1e,             // lda #<irq1
        0x8d, 0xfe, 0xff,       // sta $fffe
        0x58,                   // cli
        0xea, 0xea, 0xea, 0xea, 0xea, 0xea, 0xea, 0xea,  // 17 nop
        0xea, 0xea, 0xea, 0xea, 0xea, 0xea, 0xea, 0xea,
        0xea,
    };
    const std::vector<std::uint8_t> irq1 = {
        0xea, 0xea,             // nop nop
        0xa9, 0x09,             // lda #$09
        0x8d, 0x18, 0xd0,       // sta $d018
        0xa9, 0x3b,             // lda #$3b: line 51 is the first bad line
        0x8d, 0x11, 0xd0,       // sta $d011
        0x68, 0x68, 0x68,       // pla pla pla
        0xce, 0x19, 0xd0,       // dec $d019
        0xa9, 0x2d,             // lda #$2d
        0x8d, 0x12, 0xd0,       // sta $d012
        0xa9, 0x00,             // lda #<irq0
        0x8d, 0xfe, 0xff,       // sta $fffe
        0xad, 0x12, 0xd0,       // lda $d012
        0xcd, 0x12, 0xd0,       // cmp $d012
        0xf0, 0x00,             // beq to the next instruction
        0xa0, 0x25,             // ldy #37             three raster lines:
        0x88,                   // dey                 2 + 37 * 5 - 1
        0xd0, 0xfd,             // bne dey
        0x24, 0xfe,             // bit $fe             + 3 = 189 cycles
        0xa2, 0x0f,             // ldx #$0f
        0xca,                   // dex
        0xd0, 0xfd,             // bne dex
        0xe8,                   // inx                 2
        0xbd, 0x00, 0x0e,       // lda tab18,x         4
        0x8d, 0x18, 0xd0,       // sta $d018           4
        0xbd, 0x00, 0x0f,       // lda tab11,x         4
        0x8d, 0x11, 0xd0,       // sta $d011           4
        0xe0, 0xc7,             // cpx #199            2
        0xd0, 0xef,             // bne inx             3 = 23
        0xa9, 0x30,             // lda #$30
        0x8d, 0x11, 0xd0,       // sta $d011
        0x68,                   // pla
        0x40,                   // rti
    };
    // clang-format on
    EXPECT_EQ(program.bytes(0x1000, static_cast<int>(irq0.size())), irq0);
    EXPECT_EQ(program.bytes(0x101e, static_cast<int>(irq1.size())), irq1);
}

TEST(StartUp, TwoFrameRoutinesStopTheTimerAndCopyTheSharedColourRam) {
    for (prg_kind kind : {prg_kind::mci, prg_kind::asslace}) {
        SCOPED_TRACE(case_of(kind).name);
        assembled program(kind);
        mini_6510 cpu(program.prg);
        cpu.run(0x080d, 20000);
        write_list expected{{0xdc0d, 0x7f}, {0xd016, 0x10},   {0xd011, 0xbb},
                            {0xd018, 0x08}, {0xd020, border}, {0xd021, background}};
        if (kind == prg_kind::asslace) {
            write_list sprites{{0xd015, 0x7f}, {0xd01d, 0x7f}, {0xd010, 0xe0}};
            for (int n = 6; n >= 0; --n) {
                sprites.emplace_back(0xd027 + n, 0);
            }
            expected.insert(expected.end(), sprites.begin(), sprites.end());
            for (int n = 0; n < 7; ++n) {
                EXPECT_EQ(cpu.memory[0x43f8 + n], 0x10);
                EXPECT_EQ(cpu.memory[0x83f8 + n], 0x10);
            }
        }
        EXPECT_EQ(register_writes(cpu, expected.size()), expected);
        expect_colour_ram_copied(cpu, file_bytes(program.dir.file("pic-c.bin")));
    }
}

struct frame_switch {
    int bank;
    int background;
    long cycle;
};

// The frame switches ($DD00 with the $D021 write that follows it) of a run of some frames.
std::vector<frame_switch> frame_switches(const mini_6510& cpu) {
    std::vector<frame_switch> switches;
    for (std::size_t i = 0; i < cpu.writes.size(); ++i) {
        const auto& w = cpu.writes[i];
        if (w.address == 0xdd00) {
            EXPECT_GE(w.raster_line, 0xff);  // on line $ff, or just after it
            EXPECT_LE(w.raster_line, 0x100);
            switches.push_back({w.value, -1, w.cycle});
        } else if (w.address == 0xd021 && !switches.empty() && switches.back().background < 0) {
            switches.back().background = w.value;
        }
    }
    return switches;
}

constexpr long cycles_per_frame = 63 * 312;

void expect_one_frame_each(const std::vector<frame_switch>& switches) {
    ASSERT_GE(switches.size(), 6u);
    for (std::size_t i = 0; i < switches.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(switches[i].bank, i % 2 == 0 ? 0x16 : 0x15);
        EXPECT_EQ(switches[i].background, i % 2 == 0 ? background : background2);
        if (i > 0) {
            long gap = switches[i].cycle - switches[i - 1].cycle;
            EXPECT_NEAR(gap, cycles_per_frame, 63);
        }
    }
}

TEST(FrameLoop, MciShowsEachFrameForAWholeFrameWithItsOwnBackgroundAndScroll) {
    assembled program(prg_kind::mci);
    mini_6510 cpu(program.prg);
    cpu.run(0x080d, 40000);
    expect_one_frame_each(frame_switches(cpu));
    std::vector<int> scroll = cpu.values_written(0xd016);
    ASSERT_GE(scroll.size(), 5u);
    // After the multicolor switch at start-up: scroll 0 for frame 1, 1 for frame 2.
    EXPECT_EQ(scroll[1] & 7, 0);
    EXPECT_EQ(scroll[2] & 7, 1);
    EXPECT_EQ(scroll[3] & 7, 0);
    EXPECT_EQ(scroll[2] & 0x10, 0x10);
}

TEST(FrameLoop, AsslaceMovesTheSpritesDownInTenBandsEachFrame) {
    assembled program(prg_kind::asslace);
    mini_6510 cpu(program.prg);
    cpu.watched_from = 0x4400;
    cpu.watched_to = 0x8440;
    cpu.run(0x080d, 120000);
    std::vector<frame_switch> switches = frame_switches(cpu);
    expect_one_frame_each(switches);
    // The X positions 21, 69 ... 309 (low bytes, with $D010 = %11100000) go in once.
    for (int s = 0; s < 7; ++s) {
        EXPECT_EQ(cpu.values_written(0xd000 + 2 * s), std::vector<int>{(21 + 48 * s) & 0xff});
    }
    // Band k's Y position, line 50 + 21k, goes in after the VIC-II's compare for band k - 1
    // and before its own, on that line; band 0's below the picture of the frame before.
    auto frame_of = [&](long cycle) {
        std::size_t n = 0;
        while (n + 1 < switches.size() && switches[n + 1].cycle <= cycle) {
            ++n;
        }
        return n;
    };
    for (const auto& w : cpu.writes) {
        if (w.address >= 0xd001 && w.address <= 0xd00d && w.address % 2 == 1 &&
            w.cycle > switches[0].cycle) {
            int k = (w.value - 50) / 21;
            ASSERT_EQ(w.value, 50 + 21 * k);
            long line = (w.cycle - switches[frame_of(w.cycle)].cycle) / 63 + 0xff;
            SCOPED_TRACE(testing::Message() << "Y " << w.value << " on frame line " << line);
            if (k == 0) {
                EXPECT_GE(line, 0xff);
                EXPECT_LT(line, 312 + 49);
            } else {
                EXPECT_GT(line, 312 + w.value - 21);
                EXPECT_LT(line, 312 + w.value);
            }
        }
    }
    // Every row of band k that shows in the picture (raster lines 51-250) is fetched at the
    // end of the line before it (line 50 + 21k + row) from the frame's shape, which must then
    // hold the row as the checkerboard has it: in frame 1 $55 on even picture rows, in frame 2
    // the inverse.
    for (std::size_t n = 1; n + 1 < switches.size(); ++n) {
        int shape = switches[n].bank == 0x16 ? 0x4400 : 0x8400;
        int even = switches[n].bank == 0x16 ? 0x55 : 0xaa;
        long frame_start = switches[n].cycle + (312 - 0xff) * 63;  // line 0, about
        for (int k = 0; k < 10; ++k) {
            for (int row = 0; row < 21 && 51 + 21 * k + row <= 250; ++row) {
                long fetch = frame_start + (50 + 21 * k + row) * 63 + 58;
                std::array<int, 3> bytes{program.at(shape + 3 * row),
                                         program.at(shape + 3 * row + 1),
                                         program.at(shape + 3 * row + 2)};
                for (const auto& w : cpu.writes) {
                    if (w.cycle < fetch && w.address >= shape + 3 * row &&
                        w.address < shape + 3 * row + 3) {
                        bytes[w.address - shape - 3 * row] = w.value;
                    }
                }
                int want = (21 * k + row) % 2 == 0 ? even : even ^ 0xff;
                SCOPED_TRACE(testing::Message()
                             << "frame " << n << " band " << k << " row " << row);
                EXPECT_EQ(bytes, (std::array<int, 3>{want, want, want}));
            }
        }
    }
    EXPECT_EQ(cpu.values_written(0xd016).size(), 1u);  // the scroll stays 0 in both frames
}

TEST(SpriteShapes, AsslaceShapesAreInverseCheckerboards) {
    assembled program(prg_kind::asslace);
    for (int row = 0; row < 21; ++row) {
        SCOPED_TRACE(row);
        int a = row % 2 == 0 ? 0x55 : 0xaa;
        EXPECT_EQ(program.bytes(0x4400 + 3 * row, 3), std::vector<std::uint8_t>(3, a));
        EXPECT_EQ(program.bytes(0x8400 + 3 * row, 3), std::vector<std::uint8_t>(3, a ^ 0xff));
    }
    EXPECT_EQ(program.at(0x4400 + 63), 0);
    EXPECT_EQ(program.at(0x8400 + 63), 0);
}

}  // namespace
