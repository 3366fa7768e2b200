// Crunched display programs: the model and the real 6502 decruncher give the plain program
// back, in place, for every display routine.

#include "prg/crunched_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/error.h"
#include "convert/convert_picture.h"
#include "crunch/decruncher_model.h"
#include "fit/fit_conversion.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "picture/picture_reader.h"
#include "prg/decruncher_asm.h"
#include "prg/display_program.h"
#include "prg/generate_prg.h"
#include "prg/mini_6510.h"
#include "support/crunched_streams.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::mini_6510;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;

std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

constexpr int basic_start = 0x0801;
constexpr int display_start = 0x080d;
// A multicolor picture must be in place within a second of a PAL machine; a generated photo
// keeps a tenth of it to spare, as real photos take longer.
constexpr long cycles_per_second = 985248;

struct crunch_case {
    const char* name;
    fit_mode mode;
    bool photo;  ///< a fitted photo-like picture; else the sample drawing
};

void PrintTo(const crunch_case& c, std::ostream* os) {
    *os << c.name;
}

c64_picture picture_of(const crunch_case& c) {
    if (c.photo) {
        fit_options options;
        options.mode = c.mode;
        fit_result fitted = fit_picture(testing_support::photo_like_picture(320, 200, 11), options);
        return convert_fitted(fitted, fit_conversion_options(c.mode, false));
    }
    conversion_options options = fit_conversion_options(c.mode, false);
    options.sprite_overlays = std::string(c.name).starts_with("Overlay");
    options.border_color = 6;
    indexed_image image = convert_to_64_colors(read_picture(ZARNIT_SAMPLE_PICTURE));
    return convert_picture(options, image, silent_report());
}

class CrunchedProgram : public testing::TestWithParam<crunch_case> {};

TEST_P(CrunchedProgram, DecrunchesInPlaceToThePlainProgram) {
    c64_picture picture = picture_of(GetParam());
    std::vector<std::uint8_t> plain = make_display_program(picture, tool_dir(), "out.prg");
    std::vector<std::uint8_t> crunched = make_crunched_program(picture, plain, tool_dir(), "out.prg");

    // clang-format off
    const std::vector<std::uint8_t> sys_2061{0x01, 0x08,
        0x0b, 0x08, 0xef, 0x00, 0x9e, 0x32, 0x30, 0x36, 0x31, 0x00, 0x00, 0x00};
    // clang-format on
    ASSERT_GE(crunched.size(), sys_2061.size());
    EXPECT_TRUE(std::equal(sys_2061.begin(), sys_2061.end(), crunched.begin()));
    EXPECT_EQ(decrunch_program(crunched, "test"), plain);

    // The real decruncher, from the SYS to the display program's first instruction.
    mini_6510 cpu(crunched);
    cpu.memory[1] = 0x37;
    cpu.stop_at = display_start;
    cpu.run(display_start, 20'000'000);
    for (const memory_segment& segment : program_segments(picture, plain)) {
        SCOPED_TRACE(segment.address);
        ASSERT_TRUE(std::equal(segment.bytes.begin(), segment.bytes.end(),
                               cpu.memory.begin() + segment.address));
    }
    EXPECT_EQ(cpu.memory[1], 0x37);
    // The cruncher's estimate of the cycles, which it spends up to the limit, is never below
    // the real code's.
    double estimate =
        crunch_segments_estimated(program_segments(picture, plain), decrunch_cycle_limit(picture))
            .estimated_cycles;
    EXPECT_LE(static_cast<double>(cpu.cycles), estimate);
    std::printf("%s: %zu bytes crunched from %zu, decrunched in %ld cycles (%.0f estimated)\n",
                GetParam().name, crunched.size(), plain.size(), cpu.cycles, estimate);
    // The cruncher spends what its estimate leaves of the limit on table-coded literals: the
    // real code must stay below the limit all the same.
    if (GetParam().mode == fit_mode::multicolor || GetParam().mode == fit_mode::hires) {
        EXPECT_LT(cpu.cycles, limited_decrunch_cycles);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CrunchedProgram,
                         testing::Values(crunch_case{"Hires", fit_mode::hires, false},
                                         crunch_case{"HiresPhoto", fit_mode::hires, true},
                                         crunch_case{"Multicolor", fit_mode::multicolor, false},
                                         crunch_case{"MulticolorPhoto", fit_mode::multicolor, true},
                                         crunch_case{"FliPhoto", fit_mode::fli, true},
                                         crunch_case{"MciPhoto", fit_mode::mci, true},
                                         crunch_case{"AsslacePhoto", fit_mode::asslace, true},
                                         crunch_case{"Asslace", fit_mode::asslace, false},
                                         crunch_case{"Overlays", fit_mode::hires, false}),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::uint8_t> random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

std::vector<std::uint8_t> joined(std::vector<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> bytes;
    for (const auto& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

/// The crunched program of any memory segments: the start-up, the 6502 decruncher and the
/// data, moved to `data_start` (or left where it loads when that lies higher).
std::vector<std::uint8_t> crunched_program_of(const std::vector<std::uint8_t>& data,
                                              int data_start) {
    testing_support::scoped_temp_dir dir;
    const std::string base_name = dir.file("picture");
    std::string source = fill_placeholders(Asm6510::crunched_prg(), {base_name, 0, 0, 0});
    const std::string start_word = "__DATA_START__";
    source.replace(source.find(start_word), start_word.size(), std::to_string(data_start));
    testing_support::write_bytes(base_name + "-crunched.bin", data);
    testing_support::write_bytes(base_name + ".a", {source.begin(), source.end()});
    return assembled_program(tool_dir(), base_name + ".a", base_name + ".prg", "test.prg");
}

int data_load_of(const std::vector<std::uint8_t>& program) {
    int at = 2 + 0x0815 - basic_start;
    return program[at] | program[at + 1] << 8;
}

struct segments_case {
    const char* name;
    std::vector<memory_segment> segments;
};

void PrintTo(const segments_case& c, std::ostream* os) {
    *os << c.name;
}

std::vector<segments_case> segments_cases() {
    std::vector<std::uint8_t> block = random_bytes(300, 1);
    std::vector<std::uint8_t> far = random_bytes(5000, 2);
    std::vector<std::uint8_t> runs;
    for (int i = 0; i < 200; ++i) {
        runs.insert(runs.end(), 1 + i * 7 % 300, static_cast<std::uint8_t>(i * 13));
    }
    return {
        // Literal runs of 256 and more, matches of 256 and more at mid-range offsets.
        {"LongLiteralsAndTheirCopies",
         {{0x0801, joined({block, block, random_bytes(256, 3), block, {1, 2, 3}})}}},
        // Offsets past 4096, whose high part's code takes more than 8 bits.
        {"FarOffsets", {{0x0801, joined({far, {far.begin(), far.begin() + 100}, {7}})}}},
        {"RunsOfManyLengths", {{0x0801, runs}}},
        {"RepeatsAtAlternatingOffsets", {{0x2000, testing_support::bitmap_like_bytes(4)}}},
        // Literals through tables of tiers, in two segments.
        {"TablesOfLiterals",
         {{0x0801, testing_support::skewed_bytes(3000, 5, 4)},
          {0x4000, testing_support::skewed_bytes(9000, 6, 12)}}},
        // One match over 64 pages, and segments that each end with the end code.
        {"SeveralSegments",
         {{0x0801, random_bytes(700, 4)},
          {0x2000, std::vector<std::uint8_t>(16385, 0)},
          {0x7000, joined({block, block})}}},
    };
}

/// Runs the crunched program of `data` on the 6510 and checks that it fills `segments`;
/// gives back how far the start-up moved the data up.
int check_on_the_machine(const std::vector<std::uint8_t>& data,
                         const std::vector<memory_segment>& segments) {
    c64_memory apart{};
    int lowest_start = decrunch_apart(data, apart, "data").lowest_in_place_start;
    std::vector<std::uint8_t> program = crunched_program_of(data, lowest_start);
    int data_load = data_load_of(program);
    if (data_load > lowest_start) {
        program = crunched_program_of(data, data_load);
    }
    mini_6510 cpu(program);
    cpu.memory[1] = 0x37;
    cpu.stop_at = display_start;
    cpu.run(display_start, 20'000'000);
    for (const memory_segment& segment : segments) {
        SCOPED_TRACE(segment.address);
        EXPECT_TRUE(std::equal(segment.bytes.begin(), segment.bytes.end(),
                               cpu.memory.begin() + segment.address));
    }
    EXPECT_EQ(cpu.memory[1], 0x37);
    return std::max(lowest_start, data_load) - data_load;
}

int check_on_the_machine(const std::vector<memory_segment>& segments) {
    return check_on_the_machine(crunch_segments(segments), segments);
}

class CrunchedData : public testing::TestWithParam<segments_case> {};

// The start-up moves the data up and the real decruncher fills every segment, on the 6510.
TEST_P(CrunchedData, TheMachineFillsEverySegment) {
    check_on_the_machine(GetParam().segments);
}

INSTANTIATE_TEST_SUITE_P(Data, CrunchedData, testing::ValuesIn(segments_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Under a cycle limit the table's runs stop part way through the segment (at the page in the
// table's description), and the runs after it are plain bytes: the machine fills the segment
// all the same.
TEST(CrunchedData, TheTableStopsWhereTheCyclesRunOut) {
    const int address = 0x2000;
    std::vector<memory_segment> segments{{address, testing_support::skewed_bytes(12000, 7, 8)}};
    const int last_page = (address + 12000 - 1) >> 8;
    for (double limit = 500'000; limit < 4'000'000; limit += 50'000) {
        std::vector<std::uint8_t> data = crunch_segments(segments, limit);
        // After the address: tiers, each tier's marker and first entry, then the page.
        const int tiers = data[2];
        if (tiers > 0 && data[3 + 2 * tiers] > (address >> 8) + 4 &&
            data[3 + 2 * tiers] < last_page - 4) {
            check_on_the_machine(data, segments);
            return;
        }
    }
    FAIL() << "no limit stops the table inside the segment";
}

// Every code of the format, written by hand, on the 6510.
class CrunchedDataByHand : public testing::TestWithParam<testing_support::hand_stream_case> {};

TEST_P(CrunchedDataByHand, TheMachineFillsTheSegment) {
    testing_support::hand_crunched hand =
        testing_support::crunched_by_hand(0x1000, GetParam().codes, GetParam().table);
    check_on_the_machine(hand.data, {{0x1000, hand.filled}});
}

INSTANTIATE_TEST_SUITE_P(Codes, CrunchedDataByHand,
                         testing::ValuesIn(testing_support::hand_stream_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The data moves up by any distance: not at all when it loads high enough, by less than the
// eight bytes the start-up moves in a pass, by a part of a page and by pages.
TEST(CrunchedData, TheStartUpMovesTheDataUpByAnyDistance) {
    const int data_load =
        data_load_of(crunched_program_of(crunch_segments({{0x0801, {1}}}), 0x2000));
    // Zeros crunch to a few bytes: the data of a segment that ends above the loaded data
    // must move up by about that much. Random bytes in front make it several pages long.
    const std::vector<std::uint8_t> head = random_bytes(1000, 5);
    int zeros = data_load - 0x0801 - 40;
    for (int distance : {0, 3, 200, 700}) {
        SCOPED_TRACE(distance);
        std::vector<memory_segment> segments;
        int lowest_start = 0;
        do {
            segments = {{0x0801, joined({head, std::vector<std::uint8_t>(++zeros, 0)})}};
            c64_memory apart{};
            lowest_start =
                decrunch_apart(crunch_segments(segments), apart, "data").lowest_in_place_start;
        } while (lowest_start < data_load + distance);
        int moved = check_on_the_machine(segments);
        EXPECT_GE(moved, distance);
        EXPECT_LT(moved, distance + 8);
    }
}

TEST(DecrunchProgram, RefusesForeignAndDamagedFiles) {
    conversion_options options;
    indexed_image image(16, 8, 1);
    c64_picture picture = convert_picture(options, image, silent_report());
    std::vector<std::uint8_t> plain = make_display_program(picture, tool_dir(), "out.prg");
    std::vector<std::uint8_t> crunched = make_crunched_program(picture, plain, tool_dir(), "out.prg");
    ASSERT_TRUE(is_crunched_program(crunched));

    EXPECT_FALSE(is_crunched_program(plain));
    EXPECT_THAT(
        [&] { decrunch_program(plain, "p.prg"); },
        testing::ThrowsMessage<error>(testing::StrEq("p.prg: not a crunched program of zarnit")));
    // A program of a later format, whose data this decruncher would misread.
    std::vector<std::uint8_t> later_format = crunched;
    later_format[2 + 0x0812 - basic_start] = 4;
    EXPECT_THAT(
        [&] { decrunch_program(later_format, "p.prg"); },
        testing::ThrowsMessage<error>(testing::StrEq(
            "p.prg: a crunched program of format version 4; this zarnit reads versions 1 to 3")));
    // The table points past the file's end.
    std::vector<std::uint8_t> bad_table = crunched;
    bad_table[2 + 0x0817 - basic_start] = 0xff;
    EXPECT_THAT([&] { decrunch_program(bad_table, "p.prg"); },
                testing::ThrowsMessage<error>(
                    testing::StrEq("p.prg: the crunched program's table is damaged")));
    // Cut short: the data ends before its end code.
    std::vector<std::uint8_t> cut(crunched.begin(), crunched.end() - 3);
    int end = cut.size() - 2 + basic_start;
    cut[2 + 0x0817 - basic_start] = end & 0xff;
    cut[2 + 0x0818 - basic_start] = end >> 8;
    EXPECT_THAT([&] { decrunch_program(cut, "p.prg"); },
                testing::ThrowsMessage<error>(testing::StartsWith("p.prg: ")));
}

// Programs that earlier zarnit-fits made in the earlier crunched formats (the first: one
// recent offset, four low bits of a new offset; the second: no tables of literals) are read
// with their format's codes: the plain program of the same picture.
TEST(DecrunchProgram, ReadsProgramsOfTheEarlierFormats) {
    const std::filesystem::path data = ZARNIT_TEST_DATA;
    const std::string sample = (data / "first_format" / "sample.png").string();
    scoped_temp_dir dir;
    run_result made = run_program(ZARNIT_FIT_BINARY, {"-h", "--no-crunch", sample, "plain.prg"},
                                  dir.path().string());
    ASSERT_EQ(made.exit_status, 0) << made.err;
    for (int version : {1, 2}) {
        const char* folder = version == 1 ? "first_format" : "second_format";
        SCOPED_TRACE(folder);
        std::vector<std::uint8_t> old = file_bytes((data / folder / "program.prg").string());
        ASSERT_EQ(old[2 + 0x0812 - basic_start], version);
        EXPECT_TRUE(decrunch_program(old, "program.prg") == file_bytes(dir.file("plain.prg")));
    }
}

}  // namespace
}  // namespace zarnit
