#include <gtest/gtest.h>

#include <sstream>

#include "color/palette.h"
#include "fit/fit_options.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::run_program;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string word; in >> word;) {
        out.push_back(word);
    }
    return out;
}

testing_support::run_result run_fit(std::vector<std::string> args, const scoped_temp_dir& dir) {
    return run_program(ZARNIT_FIT_BINARY, args, dir.path().string());
}

std::vector<std::string> with(std::vector<std::string> args,
                              std::initializer_list<const char*> more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

struct mode_case {
    const char* name;
    const char* options;
    int width;  ///< of the PNG that zarnit takes in this mode
    int height;
};

const mode_case mode_cases[] = {
    {"Hires", "-h", 320, 200},
    {"Multicolor", "-mc", 320, 200},
    {"Fli", "-fli", 320, 200},
    {"Mci", "-mci", 320, 200},
    {"Asslace", "-ass", 320, 200},
    {"EscosHires", "-e", 624, 210},
    {"EscosMulticolorStretched", "-e2 -mc", 312, 105},
};

class FitOneToOne : public testing::TestWithParam<mode_case> {};

// A finished drawing that keeps the mode's limits comes out pixel for pixel unchanged, and
// zarnit still converts it. The drawing is zarnit-fit's own output for a photo-like scene.
TEST_P(FitOneToOne, KeepsAPictureThatKeepsTheModesLimits) {
    const mode_case& c = GetParam();
    std::vector<std::string> mode = words(c.options);
    scoped_temp_dir dir;
    write_png(dir.file("scene.png"), testing_support::photo_like_picture(400, 300, 3));
    auto first = run_fit(with(mode, {"--fill", "scene.png", "drawing.png"}), dir);
    ASSERT_EQ(first.exit_status, 0) << first.err;
    rgb_image drawing = read_picture(dir.file("drawing.png"));
    ASSERT_EQ(drawing.width, c.width);
    ASSERT_EQ(drawing.height, c.height);

    auto again = run_fit(with(mode, {"drawing.png", "again.png"}), dir);
    ASSERT_EQ(again.exit_status, 0) << again.err;
    EXPECT_TRUE(read_picture(dir.file("again.png")).pixels == drawing.pixels);
    auto zarnit = run_zarnit(with(mode, {"again.png"}), dir.path().string());
    EXPECT_EQ(zarnit.exit_status, 0) << zarnit.err;
}

INSTANTIATE_TEST_SUITE_P(Modes, FitOneToOne, testing::ValuesIn(mode_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Bands of palette colours, eight rows each, with one pixel off the palette so that the
// picture is fitted rather than kept.
rgb_image banded_picture(int width, int height) {
    rgb_image picture{width, height, std::vector<rgb>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, get_c64_rgb((y / 8) % 16));
        }
    }
    rgb off = picture.at(100, 21);
    picture.set(100, 21, rgb{static_cast<std::uint8_t>(off.r ^ 4), off.g, off.b});
    return picture;
}

TEST(FitOneToOne, TakesAPictureOfTheModesSize1To1ByDefault) {
    for (const char* options : {"-h", "-mc"}) {
        SCOPED_TRACE(options);
        scoped_temp_dir dir;
        rgb_image bands = banded_picture(320, 200);
        write_png(dir.file("bands.png"), bands);
        auto run = run_fit(with(words(options), {"--dither", "none", "bands.png", "out.png"}), dir);
        ASSERT_EQ(run.exit_status, 0) << run.err;
        bands.set(100, 21, bands.at(101, 21));
        EXPECT_TRUE(read_picture(dir.file("out.png")).pixels == bands.pixels);

        // The geometry options still apply: --fit minds the PAL pixel shape and so leaves bars.
        auto fitted = run_fit(with(words(options), {"--fit", "bands.png", "fit.png"}), dir);
        ASSERT_EQ(fitted.exit_status, 0) << fitted.err;
        EXPECT_FALSE(read_picture(dir.file("fit.png")).pixels == bands.pixels);
    }
}

}  // namespace
}  // namespace zarnit
