// Round trips through the real programs: zarnit converts a picture, its data files become an
// editor file, and zarnit-view must show the editor file exactly as it shows zarnit's files.
#include <gtest/gtest.h>

#include <random>

#include "color/palette.h"
#include "formats/editor_file.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/test_support.h"
#include "view/view_command_line.h"
#include "view/zarnit_files.h"

namespace zarnit {
namespace {

using testing_support::run_program;
using testing_support::run_result;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

constexpr int background = 11;

/// A 320 x 200 picture in cells of `width_of_pixel`-wide pixels, each cell in the background
/// and up to `others` more colours.
indexed_image cells_of_colors(std::mt19937& random, int others, int width_of_pixel) {
    indexed_image picture(320, 200);
    for (int cell = 0; cell < 1000; ++cell) {
        std::vector<int> colors{background};
        // Draws until the list holds the background and `others` different colours. With 16
        // colours to draw from, `others` must stay at 15 or below, or the loop would not end.
        while (static_cast<int>(colors.size()) <= others) {
            int color = static_cast<int>(random() % 16);
            if (std::find(colors.begin(), colors.end(), color) == colors.end()) {
                colors.push_back(color);
            }
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; x += width_of_pixel) {
                // Each pixel picks from the list at random, so a cell may show fewer colours than
                // the list holds, never more.
                int color = colors[random() % colors.size()];
                for (int part = 0; part < width_of_pixel; ++part) {
                    // Cells count along the rows: cell 41 gives 41 % 40 * 8 = 8 and 41 / 40 * 8 =
                    // 8, so its top left pixel is (8, 8). A width of 2 sets the same colour twice,
                    // as a multicolor pixel needs.
                    picture.set(cell % 40 * 8 + x + part, cell / 40 * 8 + y, color);
                }
            }
        }
    }
    return picture;
}

/// Frame 1 in the even columns, frame 2 in the odd ones; frame 2 with fewer colours, so that
/// the frames never compete for the colour RAM.
indexed_image two_frames(std::mt19937& random) {
    // The first frame may fill all four colours of a multicolor cell. The second has at most
    // three, so one of its four sources stays free.
    indexed_image frame_1 = cells_of_colors(random, 3, 2);
    indexed_image frame_2 = cells_of_colors(random, 2, 2);
    indexed_image picture(320, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; x += 2) {
            picture.set(x, y, frame_1.at(x, y));
            // The frames are drawn in double-wide pixels, so reading the second one at x gives the
            // colour of its pixel at x + 1 too.
            picture.set(x + 1, y, frame_2.at(x, y));
        }
    }
    return picture;
}

// How one editor format is reached: the file name selects the format by its extension, and the
// options select the mode. The picture maker is a plain function pointer, which lambdas without
// captures convert to.
struct editor_case {
    const char* name;
    const char* file;
    std::vector<std::string> options;  ///< of zarnit and zarnit-view alike
    indexed_image (*picture)(std::mt19937&);
    bool keeps_border;
};

void PrintTo(const editor_case& c, std::ostream* os) {
    *os << c.name;
}

class EditorFileView : public testing::TestWithParam<editor_case> {
protected:
    // Runs zarnit-view in the test's directory and reads back what it drew. Each call overwrites
    // view.png, which is fine because the pixels are already in memory when the next call starts.
    rgb_image view(std::vector<std::string> arguments) {
        arguments.push_back("view.png");
        run_result result = run_program(ZARNIT_VIEW_BINARY, arguments, dir.path().string());
        // A function with a result cannot use ASSERT, so a failed run is recorded here and an
        // empty image returned, whose size then differs from a real one.
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.exit_status == 0 ? read_picture(dir.file("view.png")) : rgb_image{};
    }

    scoped_temp_dir dir;
};

TEST_P(EditorFileView, ShowsThePictureAsZarnitsOwnFiles) {
    // The fixed seed and the plain remainders used above give the same picture in each run, so a
    // failure can be repeated.
    std::mt19937 random(20261216);
    write_png(dir.file("pic.png"), palette_colors(GetParam().picture(random)));
    std::vector<std::string> options = GetParam().options;
    options.insert(options.end(), {"-bg", std::to_string(background), "-border", "14"});
    std::vector<std::string> arguments = options;
    arguments.push_back("pic.png");
    run_result converted = run_zarnit(arguments, dir.path().string());
    ASSERT_EQ(converted.exit_status, 0) << converted.err;

    // The view's own command line reads zarnit's files into the picture in memory.
    std::vector<std::string> view_arguments = options;
    view_arguments.insert(view_arguments.begin(), "zarnit-view");
    // The command line is parsed inside the test process, which does not run in the temporary
    // directory, hence the full path. The output name just completes the command line.
    view_arguments.insert(view_arguments.end(), {dir.file("pic.png"), "unused.png"});
    std::vector<char*> argv;
    for (std::string& argument : view_arguments) {
        // The pointers lead into the strings of view_arguments, so that vector must not change
        // until the parsing is done.
        argv.push_back(argument.data());
    }
    bool help_asked = false;
    c64_picture picture = load_zarnit_files(
        parse_view_command_line(static_cast<int>(argv.size()), argv.data(), help_asked));
    editor_format format = editor_format::koala;
    ASSERT_TRUE(editor_format_of_path(GetParam().file, format));
    write_editor_file(dir.file(GetParam().file), picture, format);

    std::vector<std::string> from_files = options;
    from_files.insert(from_files.end(), {"-withborder", "pic.png"});
    rgb_image expected = view(from_files);
    std::vector<std::string> from_editor_file{"-withborder", GetParam().file};
    // A format without a border byte cannot bring back the 14 given to zarnit, so the view is
    // told. The other formats get no option, and a lost border would show up in the comparison.
    if (!GetParam().keeps_border) {
        from_editor_file.insert(from_editor_file.begin(), {"-border", "14"});
    }
    rgb_image shown = view(from_editor_file);
    // Sizes are asserted first, so a wrong shape is reported as such and not as differing pixels.
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    EXPECT_TRUE(shown.pixels == expected.pixels);
}

// The colour counts follow what the modes hold without loss: the background and three more for
// multicolor, the background and one more in single pixels for hires. FLI gets two more, and
// TruePaint takes the interleaved picture of two_frames.
INSTANTIATE_TEST_SUITE_P(
    Formats, EditorFileView,
    testing::Values(editor_case{"Koala",
                                "pic.kla",
                                {"-mc"},
                                [](std::mt19937& r) { return cells_of_colors(r, 3, 2); },
                                false},
                    editor_case{"AdvancedArtStudio",
                                "pic.ocp",
                                {"-mc"},
                                [](std::mt19937& r) { return cells_of_colors(r, 3, 2); },
                                false},
                    editor_case{"ArtStudio",
                                "pic.art",
                                {"-h"},
                                [](std::mt19937& r) { return cells_of_colors(r, 1, 1); },
                                true},
                    editor_case{"FliGraph",
                                "pic.bml",
                                {"-fli"},
                                [](std::mt19937& r) { return cells_of_colors(r, 2, 2); },
                                false},
                    editor_case{"TruePaint", "pic.mci", {"-mci"}, two_frames, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
