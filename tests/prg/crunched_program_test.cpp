// Crunched display programs: the model and the real 6502 decruncher give the plain program
// back, in place, for every display routine.

#include "prg/crunched_program.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/error.h"
#include "convert/convert_picture.h"
#include "fit/fit_conversion.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "picture/picture_reader.h"
#include "prg/display_program.h"
#include "prg/mini_6510.h"
#include "support/synthetic_pictures.h"

namespace zarnit {
namespace {

using testing_support::mini_6510;

std::string tool_dir() {
    return std::filesystem::path(ZARNIT_BINARY).parent_path().string() + "/";
}

constexpr int basic_start = 0x0801;
constexpr int display_start = 0x080d;
// A multicolor picture must be in place within a second of a PAL machine.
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
    std::printf("%s: %zu bytes crunched from %zu, decrunched in %ld cycles\n", GetParam().name,
                crunched.size(), plain.size(), cpu.cycles);
    if (GetParam().mode == fit_mode::multicolor) {
        EXPECT_LT(cpu.cycles, cycles_per_second);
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

}  // namespace
}  // namespace zarnit
