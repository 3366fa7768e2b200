// zarnit-fit writing every format from one fit: each file equals what zarnit's conversion of
// the fitted PNG gives, and a format the mode cannot hold stops the run before any file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "color/palette.h"
#include "common/report.h"
#include "convert/convert_picture.h"
#include "fit/fit_conversion.h"
#include "formats/d64_image.h"
#include "formats/editor_file.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "prg/crunched_program.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_bytes;
using testing_support::file_exists;
using testing_support::run_program;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

testing_support::run_result run_fit(const std::vector<std::string>& args,
                                    const scoped_temp_dir& dir) {
    return run_program(ZARNIT_FIT_BINARY, args, dir.path().string());
}

void copy_sample(const scoped_temp_dir& dir, const std::string& name) {
    std::filesystem::copy_file(ZARNIT_SAMPLE_PICTURE, dir.file(name));
}

// zarnit's conversion of a PNG file, in memory; `background` is forced as -bg does.
c64_picture converted_png(const std::string& path, fit_mode mode, int background = no_color) {
    indexed_image image = convert_to_64_colors(read_picture(path));
    conversion_options options = fit_conversion_options(mode, false);
    options.bg_color = background;
    return convert_picture(options, image, silent_report());
}

// A 320 x 200 drawing in palette colours, black but for the first cells, each given as one
// row of eight pixels repeated down the cell. In MCI the even columns go to frame 1, the odd
// ones to frame 2.
void write_mci_drawing(const std::string& path, const std::vector<std::string>& first_cells) {
    indexed_image drawing(320, 200);
    for (std::size_t cell = 0; cell < first_cells.size(); ++cell) {
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                drawing.set(static_cast<int>(cell) * 8 + x, y,
                            std::stoi(first_cells[cell].substr(x, 1), nullptr, 16));
            }
        }
    }
    write_png(path, palette_colors(drawing));
}

// The first file of a 1541 disk image, read by following its sector chain.
std::vector<std::uint8_t> first_disk_file(const std::vector<std::uint8_t>& disk) {
    auto offset = [](int track, int sector) {
        int before = 0;
        for (int t = 1; t < track; ++t) {
            before += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
        }
        return static_cast<std::size_t>((before + sector) * 256);
    };
    std::size_t entry = offset(18, 1) + 2;
    int track = disk.at(entry + 1);
    int sector = disk.at(entry + 2);
    std::vector<std::uint8_t> file;
    for (int blocks = 0; track != 0 && blocks < 683; ++blocks) {
        std::size_t at = offset(track, sector);
        int next_track = disk.at(at);
        int next_sector = disk.at(at + 1);
        std::size_t end = next_track == 0 ? static_cast<std::size_t>(next_sector) + 1 : 256;
        file.insert(file.end(), disk.begin() + static_cast<std::ptrdiff_t>(at + 2),
                    disk.begin() + static_cast<std::ptrdiff_t>(at + end));
        track = next_track;
        sector = next_sector;
    }
    return file;
}

TEST(FitOutputs, EditorFilesHoldZarnitsConversionOfTheFittedPicture) {
    struct format_case {
        const char* mode_option;
        fit_mode mode;
        const char* extension;
        editor_format format;
    };
    const format_case cases[] = {
        {"-mc", fit_mode::multicolor, ".kla", editor_format::koala},
        {"-mc", fit_mode::multicolor, ".OCP", editor_format::advanced_art_studio},
        {"-h", fit_mode::hires, ".art", editor_format::art_studio},
        {"-fli", fit_mode::fli, ".bml", editor_format::fli_graph},
        {"-mci", fit_mode::mci, ".mci", editor_format::true_paint},
    };
    for (const format_case& c : cases) {
        SCOPED_TRACE(c.extension);
        scoped_temp_dir dir;
        copy_sample(dir, "in.png");
        std::string file = std::string("out") + c.extension;
        auto run = run_fit({c.mode_option, "in.png", "out.png", file}, dir);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(file_bytes(dir.file(file)),
                  editor_file_bytes(converted_png(dir.file("out.png"), c.mode), c.format, file));
    }
}

// The program is crunched by default and decrunches to zarnit's; --no-crunch gives zarnit's.
TEST(FitOutputs, ProgramAndDiskHoldWhatZarnitMakesOfTheFittedPicture) {
    for (const char* mode : {"-mc", "-ass"}) {
        SCOPED_TRACE(mode);
        scoped_temp_dir dir;
        copy_sample(dir, "in.png");
        auto run = run_fit({mode, "in.png", "fit.prg", "fit.png", "fit.d64"}, dir);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        auto plain = run_fit({mode, "--no-crunch", "in.png", "plain.prg", "plain.d64"}, dir);
        ASSERT_EQ(plain.exit_status, 0) << plain.err;
        std::filesystem::copy_file(dir.file("fit.png"), dir.file("pic.png"));
        auto zarnit = run_zarnit({mode, "-p", "pic.png"}, dir.path().string());
        ASSERT_EQ(zarnit.exit_status, 0) << zarnit.err;
        std::vector<std::uint8_t> program = file_bytes(dir.file("pic.png.prg"));
        ASSERT_FALSE(program.empty());

        std::vector<std::uint8_t> crunched = file_bytes(dir.file("fit.prg"));
        ASSERT_TRUE(is_crunched_program(crunched));
        EXPECT_LT(crunched.size(), program.size() / 3);
        EXPECT_EQ(decrunch_program(crunched, "fit.prg"), program);
        std::vector<std::uint8_t> disk = file_bytes(dir.file("fit.d64"));
        ASSERT_EQ(disk.size(), d64_image_size);
        EXPECT_EQ(first_disk_file(disk), crunched);

        EXPECT_EQ(file_bytes(dir.file("plain.prg")), program);
        EXPECT_EQ(first_disk_file(file_bytes(dir.file("plain.d64"))), program);
    }
}

// Frame 1 shows 0, 1, 2 and 3 in the first cell and so finds 3; frame 2 shows black alone
// and finds 15. Both frames convert on 3, which the TruePaint file and the program then get,
// while the drawing passes through unchanged.
TEST(FitOutputs, TruePaintFileForcesTheHighestBackgroundBothFramesConvertOn) {
    scoped_temp_dir dir;
    write_mci_drawing(dir.file("in.png"), {"00102030"});
    c64_picture as_drawn = converted_png(dir.file("in.png"), fit_mode::mci);
    ASSERT_EQ(as_drawn.frames[0].background, 3);
    ASSERT_EQ(as_drawn.frames[1].background, 15);

    auto alone = run_fit({"-mci", "in.png", "alone.png"}, dir);
    ASSERT_EQ(alone.exit_status, 0) << alone.err;
    auto run = run_fit({"-mci", "in.png", "out.png", "out.mci", "out.prg"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_picture(dir.file("out.png")).pixels, read_picture(dir.file("in.png")).pixels);
    EXPECT_EQ(file_bytes(dir.file("out.png")), file_bytes(dir.file("alone.png")));
    std::vector<std::uint8_t> file = file_bytes(dir.file("out.mci"));
    ASSERT_EQ(file.size(), 19434u);
    EXPECT_EQ(file[2 + 0x3E8] & 0x0F, 3);  // $9FE8: the background in the low nibble
    EXPECT_EQ(file, editor_file_bytes(converted_png(dir.file("out.png"), fit_mode::mci, 3),
                                      editor_format::true_paint, "out.mci"));

    std::filesystem::copy_file(dir.file("out.png"), dir.file("pic.png"));
    auto zarnit = run_zarnit({"-mci", "-bg", "3", "-p", "pic.png"}, dir.path().string());
    ASSERT_EQ(zarnit.exit_status, 0) << zarnit.err;
    EXPECT_EQ(decrunch_program(file_bytes(dir.file("out.prg")), "out.prg"),
              file_bytes(dir.file("pic.png.prg")));
}

// Frame 1 can only have 0, 1 or 2 as background and frame 2 only 5, 6, 7 or 8: no colour
// serves both, so the drawing is fitted again onto one background. Without a TruePaint
// output it still passes through unchanged.
TEST(FitOutputs, TruePaintFileRefitsADrawingWhoseFramesShareNoBackground) {
    scoped_temp_dir dir;
    write_mci_drawing(dir.file("in.png"), {"00102030", "00102040", "05060708"});
    c64_picture as_drawn = converted_png(dir.file("in.png"), fit_mode::mci);
    ASSERT_EQ(as_drawn.frames[0].background, 2);
    ASSERT_EQ(as_drawn.frames[1].background, 8);

    auto alone = run_fit({"-mci", "in.png", "alone.png"}, dir);
    ASSERT_EQ(alone.exit_status, 0) << alone.err;
    EXPECT_EQ(read_picture(dir.file("alone.png")).pixels, read_picture(dir.file("in.png")).pixels);

    auto run = run_fit({"-mci", "in.png", "out.png", "out.mci"}, dir);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    c64_picture fitted = converted_png(dir.file("out.png"), fit_mode::mci);
    EXPECT_EQ(fitted.frames[0].background, fitted.frames[1].background);
    EXPECT_EQ(file_bytes(dir.file("out.mci")),
              editor_file_bytes(fitted, editor_format::true_paint, "out.mci"));
}

TEST(FitOutputs, RefusedOutputsStopTheRunBeforeAnyFile) {
    struct refused_case {
        std::vector<std::string> args;
        std::string message;
    };
    const refused_case cases[] = {
        {{"-h", "in.png", "out.png", "out.kla"},
         "zarnit-fit: out.kla: Koala Paint files (.kla) cannot hold pictures of the -h mode\n"},
        {{"-mc", "in.png", "out.png", "out.mci"},
         "zarnit-fit: out.mci: TruePaint files (.mci) cannot hold pictures of the -mc mode\n"},
        {{"-e", "-mc", "in.png", "out.png", "out.d64"},
         "zarnit-fit: out.d64: there is no display program for pictures of the -e -mc mode\n"},
        {{"-mc", "in.png", "out.png", "out.koa"},
         "zarnit-fit: out.koa: unknown output format; use .png, .kla, .ocp, .art, .bml, .mci, "
         ".prg, .d64, .chr, .scr, .col or .seq\n"},
    };
    for (const refused_case& c : cases) {
        SCOPED_TRACE(c.message);
        scoped_temp_dir dir;
        copy_sample(dir, "in.png");
        auto run = run_fit(c.args, dir);
        EXPECT_EQ(run.exit_status, 2);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);  // the input alone
    }
}

}  // namespace
}  // namespace zarnit
