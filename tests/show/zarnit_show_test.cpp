// zarnit-show end to end: the real program on picture files, its show read back and compared
// with zarnit-fit's programs of the same pictures; refusals that leave nothing written.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "crunch/decruncher_model.h"
#include "prg/crunched_program.h"
#include "prg/show_program.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing::HasSubstr;
using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::scoped_temp_dir;
using testing_support::write_bytes;
using testing_support::write_palette_png;

run_result run_show(const std::vector<std::string>& args, const scoped_temp_dir& dir) {
    return run_program(ZARNIT_SHOW_BINARY, args, dir.path().string());
}

// A hires picture that keeps the mode's limits: two random colours per cell, random pixels.
void write_hires_noise(const std::string& path, unsigned seed) {
    std::mt19937 random(seed);
    const char* digits = "0123456789abcdef";
    std::vector<std::string> rows(200, std::string(320, '0'));
    for (int cy = 0; cy < 25; ++cy) {
        for (int cx = 0; cx < 40; ++cx) {
            char ink = digits[random() % 16];
            char paper = digits[random() % 16];
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    rows[cy * 8 + y][cx * 8 + x] = random() % 2 ? ink : paper;
                }
            }
        }
    }
    write_palette_png(path, rows);
}

// A PSID version 2 header, with the load address in the header, before `data`.
std::vector<std::uint8_t> psid_file(int load, int init, int play,
                                    const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> file{'P', 'S', 'I', 'D', 0, 2, 0, 0x7c};
    for (int word : {load, init, play, 1, 1}) {
        file.push_back(word >> 8);
        file.push_back(word & 0xff);
    }
    file.resize(0x7c, 0);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::vector<std::uint8_t> memory_of(const std::vector<std::uint8_t>& program, int address,
                                    int size) {
    std::size_t at = 2 + address - 0x0801;
    return {program.begin() + at, program.begin() + at + size};
}

TEST(ZarnitShow, ShowsEachPictureAsZarnitFitsProgramDoes) {
    scoped_temp_dir dir;
    write_hires_noise(dir.file("noise.png"), 5);
    std::filesystem::copy_file(ZARNIT_SAMPLE_PICTURE, dir.file("sample.png"));
    std::vector<std::uint8_t> tune(0x200, 0x60);
    write_bytes(dir.file("tune.sid"), psid_file(0x1000, 0x1000, 0x1003, tune));
    run_result shown = run_show({"--seconds", "2", "--music", "tune.sid", "-mc", "sample.png", "-h",
                                 "noise.png", "sample.png", "show.prg"},
                                dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err, "");
    std::vector<std::uint8_t> show = file_bytes(dir.file("show.prg"));
    EXPECT_EQ(memory_of(show, 0x1000, 0x200), tune);
    std::vector<shown_picture> pictures = read_show_program(show, "show.prg");
    ASSERT_EQ(pictures.size(), 3u);

    struct expected_picture {
        const char* mode;
        const char* file;
    };
    const expected_picture expected[] = {
        {"-mc", "sample.png"}, {"-h", "noise.png"}, {"-h", "sample.png"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].mode + std::string(" ") + expected[i].file);
        ASSERT_EQ(run_program(ZARNIT_FIT_BINARY, {expected[i].mode, expected[i].file, "fit.prg"},
                              dir.path().string())
                      .exit_status,
                  0);
        std::vector<std::uint8_t> plain =
            decrunch_program(file_bytes(dir.file("fit.prg")), "fit.prg");
        bool multicolor = std::string(expected[i].mode) == "-mc";
        EXPECT_EQ(pictures[i].bitmap, memory_of(plain, 0x6000, 8000));
        EXPECT_EQ(pictures[i].screen, memory_of(plain, multicolor ? 0x4000 : 0x5000, 1000));
        EXPECT_EQ(pictures[i].control, multicolor ? 0x18 : 0x08);
        if (multicolor) {
            EXPECT_EQ(pictures[i].colors, memory_of(plain, 0x2000, 1000));
        }
        // zarnit-view shows the show's picture as it shows zarnit-fit's program.
        std::string number = std::to_string(i + 1);
        ASSERT_EQ(run_program(ZARNIT_VIEW_BINARY, {"-picture", number, "show.prg", "show.png"},
                              dir.path().string())
                      .exit_status,
                  0);
        ASSERT_EQ(run_program(ZARNIT_VIEW_BINARY, {"fit.prg", "fit.png"}, dir.path().string())
                      .exit_status,
                  0);
        EXPECT_EQ(file_bytes(dir.file("show.png")), file_bytes(dir.file("fit.png")));
    }
    run_result beyond = run_program(ZARNIT_VIEW_BINARY, {"-picture", "4", "show.prg", "four.png"},
                                    dir.path().string());
    EXPECT_EQ(beyond.exit_status, 2);
    EXPECT_EQ(beyond.err, "show.prg: the show has 3 pictures, not picture 4\n");
}

TEST(ZarnitShow, ShowsFliMciAndAsslaceAsZarnitFitsProgramsDo) {
    scoped_temp_dir dir;
    std::filesystem::copy_file(ZARNIT_SAMPLE_PICTURE, dir.file("sample.png"));
    const char* modes[] = {"-fli", "-mci", "-ass"};
    run_result shown = run_show({"-fli", "sample.png", "-mci", "sample.png", "-ass", "sample.png",
                                 "-h", "sample.png", "show.prg"},
                                dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    std::vector<shown_picture> pictures =
        read_show_program(file_bytes(dir.file("show.prg")), "show.prg");
    ASSERT_EQ(pictures.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(modes[i]);
        ASSERT_EQ(
            run_program(ZARNIT_FIT_BINARY, {modes[i], "sample.png", "fit.prg"}, dir.path().string())
                .exit_status,
            0);
        // zarnit-view shows every frame of the show's picture as it shows zarnit-fit's.
        std::string number = std::to_string(i + 1);
        for (const char* frame : {"1", "2"}) {
            // FLI has one frame.
            if (i == 0 && frame[0] == '2') {
                continue;
            }
            std::vector<std::string> options;
            if (i > 0) {
                options = {"-frame", frame};
            }
            auto view = [&](const std::string& program, const std::string& png) {
                std::vector<std::string> args = options;
                if (program == "show.prg") {
                    args.insert(args.end(), {"-picture", number});
                }
                args.insert(args.end(), {program, png});
                run_result viewed = run_program(ZARNIT_VIEW_BINARY, args, dir.path().string());
                ASSERT_EQ(viewed.exit_status, 0) << viewed.err;
            };
            view("show.prg", "show.png");
            view("fit.prg", "fit.png");
            EXPECT_EQ(file_bytes(dir.file("show.png")), file_bytes(dir.file("fit.png"))) << frame;
        }
    }
    // FLI's colour RAM copy lies at $0400, below the show's data.
    ASSERT_EQ(run_program(ZARNIT_FIT_BINARY, {"-fli", "sample.png", "fit.prg"}, dir.path().string())
                  .exit_status,
              0);
    std::vector<std::uint8_t> plain = decrunch_program(file_bytes(dir.file("fit.prg")), "fit.prg");
    EXPECT_EQ(pictures[0].colors, memory_of(plain, 0x3c00, 1000));
    EXPECT_EQ(pictures[0].screen, memory_of(plain, 0x4000, 8192));
}

TEST(ZarnitShow, ADiskHoldsAsManyShowsAsThePicturesNeed) {
    scoped_temp_dir dir;
    std::vector<std::string> args{"--seconds", "3"};
    for (unsigned seed = 0; seed < 8; ++seed) {
        std::string name = (seed == 5 ? "b" : "a") + std::to_string(seed) + ".png";
        write_hires_noise(dir.file(name), seed);
        args.push_back(name);
    }
    args.push_back("shows.d64");
    run_result shown = run_show(args, dir);
    ASSERT_EQ(shown.exit_status, 0) << shown.err;
    std::filesystem::create_directory(dir.path() / "out");
    run_result extracted =
        run_program("/usr/bin/cbmconvert", {"-N", "-d", "../shows.d64"}, dir.file("out"));
    ASSERT_EQ(extracted.exit_status, 0) << extracted.err;
    // Five noisy pictures fill a show; each show is named after its first picture.
    std::vector<shown_picture> first = read_show_program(file_bytes(dir.file("out/a0.prg")), "a0");
    std::vector<shown_picture> second = read_show_program(file_bytes(dir.file("out/b5.prg")), "b5");
    EXPECT_EQ(first.size(), 5u);
    EXPECT_EQ(second.size(), 3u);
    ASSERT_EQ(
        run_program(ZARNIT_FIT_BINARY, {"a6.png", "fit.prg"}, dir.path().string()).exit_status, 0);
    std::vector<std::uint8_t> plain = decrunch_program(file_bytes(dir.file("fit.prg")), "fit");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second[1].bitmap, memory_of(plain, 0x6000, 8000));
}

TEST(ZarnitShow, RefusalsLeaveNothingWritten) {
    scoped_temp_dir dir;
    for (unsigned seed = 0; seed < 6; ++seed) {
        write_hires_noise(dir.file("noise" + std::to_string(seed) + ".png"), seed);
    }
    std::vector<std::uint8_t> tune(0x800, 0x60);
    write_bytes(dir.file("low.sid"), psid_file(0x0c00, 0x0c00, 0x0c03, tune));
    std::vector<std::uint8_t> truncated = psid_file(0x1000, 0x1000, 0x1003, tune);
    truncated.resize(0x40);
    write_bytes(dir.file("truncated.sid"), truncated);
    write_bytes(dir.file("rsid.sid"), {'R', 'S', 'I', 'D', 0, 2});
    write_bytes(dir.file("high.sid"),
                psid_file(0x9000, 0x9000, 0x9003, std::vector<std::uint8_t>(0x1800, 0x60)));
    struct refusal {
        std::vector<std::string> args;
        const char* message;
    };
    const refusal cases[] = {
        {{"noise0.png", "noise1.png", "noise2.png", "noise3.png", "noise4.png", "noise5.png",
          "out.prg"},
         "zarnit-show: out.prg: the pictures do not fit in the show's memory: only the first 5 "
         "of 6 fit\n"},
        {{"--music", "low.sid", "noise0.png", "out.prg"},
         "zarnit-show: low.sid: the tune at $0C00-$13FF collides with the show's code at "
         "$0C00-$0FFF"},
        {{"--music", "truncated.sid", "noise0.png", "out.prg"},
         "zarnit-show: truncated.sid: the PSID header is truncated\n"},
        {{"--music", "rsid.sid", "noise0.png", "out.prg"}, "zarnit-show: rsid.sid: an RSID tune"},
        {{"--music", "missing.sid", "noise0.png", "out.prg"}, "zarnit-show: missing.sid: "},
        {{"-e", "noise0.png", "out.prg"},
         "zarnit-show: option -e: a show holds -h, -mc, -fli, -mci and -ass pictures only\n"},
        {{"--music", "high.sid", "noise0.png", "-mci", "noise1.png", "out.prg"},
         "zarnit-show: out.prg: the tune at $9000-$A7FF collides with the second frame of the "
         "show's two-frame pictures at $A000-$A7FF\n"},
        {{"--seconds", "0", "noise0.png", "out.prg"},
         "zarnit-show: option --seconds expects a whole number from 1 to 600\n"},
        {{"noise0.png", "out.d64x"},
         "zarnit-show: out.d64x: the show is written to a .prg or .d64 file\n"},
        {{"missing.png", "out.prg"}, "zarnit-show: missing.png: "},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.message);
        write_bytes(dir.file("out.prg"), {1, 2, 3});
        run_result result = run_show(c.args, dir);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(file_bytes(dir.file("out.prg")), (std::vector<std::uint8_t>{1, 2, 3}));
        // No temporary file is left beside it.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            files += entry.path().filename().string().starts_with(".") ? 100 : 1;
        }
        EXPECT_EQ(files, 11);
    }
}

}  // namespace
}  // namespace zarnit
