/*
 * Runs two programs in turn on generated pictures: the fitting program writes out.png, and zarnit
 * must then convert that file without an error. Each parameter case supplies one mode, whose
 * option words go unchanged to both programs, so the two runs cannot disagree on it. The test body
 * crosses that mode with the pictures and three dithers. The second run depends on the file left
 * by the first, so their order is fixed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "fit/fit_options.h"
#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::file_exists;
using testing_support::run_program;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

struct guarantee_case {
    const char* name;
    fit_mode mode;
    bool halve_width;
};

// Splits at whitespace because the programs take separate arguments: "-e2 -mc" becomes two words.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

// Pictures that stress the choice of shared colours: one flat colour (no cell needs the
// background), two colours, and a few flat areas, besides noise, gradients and scenes.
std::vector<testing_support::named_picture> guarantee_pictures() {
    auto pictures = testing_support::synthetic_pictures();
    rgb_image flat{64, 40, std::vector<rgb>(64 * 40, rgb{200, 40, 40})};
    pictures.push_back({"Flat", flat});
    rgb_image stripes = flat;
    rgb_image blocks = flat;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 64; ++x) {
            stripes.set(x, y, (x / 3) % 2 ? rgb{255, 255, 255} : rgb{0, 0, 0});
            // The sum shifts the four colours by one zone from each row of blocks to the next. At
            // x = 20, y = 10 it gives (1 + 1) % 4 = 2, the blue one.
            int zone = (x / 16 + y / 10) % 4;
            const rgb zones[] = {{150, 30, 30}, {30, 150, 30}, {30, 30, 150}, {230, 230, 60}};
            blocks.set(x, y, zones[zone]);
        }
    }
    pictures.push_back({"Stripes", stripes});
    pictures.push_back({"Blocks", blocks});
    return pictures;
}

class FitThenZarnit : public testing::TestWithParam<guarantee_case> {};

// The promise of zarnit-fit: whatever the picture, zarnit converts its output in the mode
// it was made for, MCI and Asslace merges included.
TEST_P(FitThenZarnit, ZarnitConvertsEveryFittedPicture) {
    const guarantee_case& c = GetParam();
    std::vector<std::string> mode = words(zarnit_mode_options(c.mode, c.halve_width));
    for (const auto& picture : guarantee_pictures()) {
        for (const char* dither : {"floyd-steinberg", "none", "bayer8"}) {
            SCOPED_TRACE(picture.name + " " + dither);
            // A fresh directory per combination keeps an earlier run's output from satisfying the
            // file checks below.
            scoped_temp_dir dir;
            write_png(dir.file("in.png"), picture.picture);
            std::vector<std::string> fit_args = mode;
            for (const char* extra : {"--dither", dither, "--fill", "in.png", "out.png"}) {
                fit_args.push_back(extra);
            }
            auto fit = run_program(ZARNIT_FIT_BINARY, fit_args, dir.path().string());
            // A failed fit ends the test for this mode, as zarnit needs out.png; the EXPECT checks
            // further down let the remaining combinations run.
            ASSERT_EQ(fit.exit_status, 0) << fit.err;
            std::vector<std::string> zarnit_args = mode;
            zarnit_args.push_back("out.png");
            auto zarnit = run_zarnit(zarnit_args, dir.path().string());
            EXPECT_EQ(zarnit.exit_status, 0) << zarnit.err;
            EXPECT_EQ(zarnit.err, "");
            // The two frames must share one colour RAM file, so a second one with the 1 in its
            // name must not appear.
            if (c.mode == fit_mode::mci || c.mode == fit_mode::asslace) {
                EXPECT_TRUE(file_exists(dir.file("out.png-c.bin")));
                EXPECT_FALSE(file_exists(dir.file("out.png1-c.bin")));
            }
        }
    }
}

// The ESCOS modes come with halve_width both on and off, since it also decides the option words.
const guarantee_case guarantee_cases[] = {
    {"Hires", fit_mode::hires, false},
    {"Multicolor", fit_mode::multicolor, false},
    {"Fli", fit_mode::fli, false},
    {"Mci", fit_mode::mci, false},
    {"Asslace", fit_mode::asslace, false},
    {"EscosHires", fit_mode::escos_hires, true},
    {"EscosHiresStretched", fit_mode::escos_hires, false},
    {"EscosMulticolor", fit_mode::escos_multicolor, false},
    {"EscosMulticolorHalved", fit_mode::escos_multicolor, true},
};

INSTANTIATE_TEST_SUITE_P(Modes, FitThenZarnit, testing::ValuesIn(guarantee_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
