// Round trips through the real programs: zarnit converts a picture that its mode represents
// exactly, and zarnit-view, given the same options, must show that picture again.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <regex>

#include "color/palette.h"
#include "picture/picture_reader.h"
#include "picture/png_writer.h"
#include "support/test_support.h"
#include "view/picture_rows.h"

namespace zarnit {
namespace {

using testing_support::rows_of;
using testing_support::run_program;
using testing_support::run_result;
using testing_support::run_zarnit;
using testing_support::scoped_temp_dir;

/// Palette indices of a rendered picture; 255 where a pixel is no palette colour.
indexed_image indices_of(const rgb_image& picture) {
    indexed_image indices(picture.width, picture.height, no_color);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            for (int index = 0; index < 16; ++index) {
                if (picture.at(x, y) == get_c64_rgb(index)) {
                    indices.set(x, y, index);
                }
            }
        }
    }
    return indices;
}

/// Pictures built cell by cell from a fixed seed, each in colours that its mode can show.
class picture_maker {
public:
    int pick(int count) { return static_cast<int>(m_random() % static_cast<unsigned>(count)); }

    /// `count` distinct colours, none of them in `excluded`.
    std::vector<int> distinct_colors(int count, std::vector<int> excluded = {}) {
        std::vector<int> colors;
        while (static_cast<int>(colors.size()) < count) {
            int color = pick(16);
            if (std::find(excluded.begin(), excluded.end(), color) == excluded.end()) {
                colors.push_back(color);
                excluded.push_back(color);
            }
        }
        return colors;
    }

    /// Cells of `cell_width` x `cell_height` whose pixels come from colours that
    /// `colors_of_cell` gives; pixels of `pixel_width` equal neighbours.
    template <typename colors_function>
    indexed_image cells(int width, int height, int cell_width, int cell_height, int pixel_width,
                        colors_function colors_of_cell) {
        indexed_image picture(width, height);
        for (int cell_y = 0; cell_y < height; cell_y += cell_height) {
            for (int cell_x = 0; cell_x < width; cell_x += cell_width) {
                std::vector<int> colors = colors_of_cell();
                for (int y = cell_y; y < cell_y + cell_height; ++y) {
                    for (int x = cell_x; x < cell_x + cell_width; x += pixel_width) {
                        int color = colors[pick(static_cast<int>(colors.size()))];
                        for (int part = 0; part < pixel_width; ++part) {
                            picture.set(x + part, y, color);
                        }
                    }
                }
            }
        }
        return picture;
    }

    /// A multicolor frame: in each cell the background and up to `others` colours.
    indexed_image multicolor_frame(int width, int height, int background, int others) {
        return cells(width, height, 8, 8, 2, [&] {
            std::vector<int> colors = distinct_colors(1 + pick(others), {background});
            colors.push_back(background);
            return colors;
        });
    }

private:
    std::mt19937 m_random{20261215};
};

/// The picture with each pixel row shown twice.
indexed_image rows_doubled(const indexed_image& picture) {
    indexed_image doubled(picture.width(), picture.height() * 2);
    for (int y = 0; y < doubled.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            doubled.set(x, y, picture.at(x, y / 2));
        }
    }
    return doubled;
}

class RoundTrip : public testing::Test {
protected:
    /// Writes the picture as pic.png and converts it; returns zarnit's output lines.
    std::string convert(const indexed_image& picture, std::vector<std::string> options) {
        write_png(dir.file("pic.png"), palette_colors(picture));
        options.push_back("pic.png");
        run_result result = run_zarnit(options, dir.path().string());
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.out;
    }

    indexed_image view(std::vector<std::string> options) {
        options.push_back("pic.png");
        options.push_back("view.png");
        run_result result = run_program(ZARNIT_VIEW_BINARY, options, dir.path().string());
        EXPECT_EQ(result.exit_status, 0) << result.err;
        return result.exit_status == 0 ? indices_of(read_picture(dir.file("view.png")))
                                       : indexed_image();
    }

    /// The background colour that zarnit printed, as the -bg option of zarnit-view.
    static std::string printed_background(const std::string& output) {
        std::smatch match;
        EXPECT_TRUE(std::regex_search(output, match, std::regex("bgcolor: (\\d+)\n"))) << output;
        return match.empty() ? "0" : match[1].str();
    }

    scoped_temp_dir dir;
    picture_maker maker;
};

TEST_F(RoundTrip, HiresCellsOfTwoColours) {
    indexed_image picture = maker.cells(320, 200, 8, 8, 1, [&] { return maker.distinct_colors(2); });
    convert(picture, {});
    EXPECT_EQ(rows_of(view({})), rows_of(picture));
}

TEST_F(RoundTrip, HiresUniqueCellsThroughTheMap) {
    std::vector<indexed_image> patterns;
    for (int i = 0; i < 12; ++i) {
        patterns.push_back(maker.cells(8, 8, 8, 8, 1, [&] { return maker.distinct_colors(2); }));
    }
    indexed_image picture(320, 200);
    for (int cell = 0; cell < 1000; ++cell) {
        const indexed_image& pattern = patterns[maker.pick(12)];
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                picture.set(cell % 40 * 8 + x, cell / 40 * 8 + y, pattern.at(x, y));
            }
        }
    }
    convert(picture, {"-u"});
    EXPECT_EQ(rows_of(view({"-u"})), rows_of(picture));
}

TEST_F(RoundTrip, MulticolorWithTheBackgroundThatZarnitFound) {
    // Every cell of four colours holds colour 6, so any background found suits them all.
    indexed_image picture = maker.cells(320, 200, 8, 8, 2, [&] {
        std::vector<int> colors = maker.distinct_colors(3, {6});
        colors.push_back(6);
        return colors;
    });
    std::string background = printed_background(convert(picture, {"-mc"}));
    EXPECT_EQ(rows_of(view({"-mc", "-bg", background})), rows_of(picture));
}

TEST_F(RoundTrip, FliRowsOfTwoColoursBesidesBackgroundAndColourRam) {
    constexpr int background = 0;
    indexed_image picture(320, 200);
    for (int cell = 0; cell < 1000; ++cell) {
        int color_ram = maker.distinct_colors(1, {background})[0];
        for (int y = 0; y < 8; ++y) {
            std::vector<int> colors = maker.distinct_colors(2, {background, color_ram});
            colors.push_back(background);
            colors.push_back(color_ram);
            for (int x = 0; x < 8; x += 2) {
                int color = colors[maker.pick(4)];
                picture.set(cell % 40 * 8 + x, cell / 40 * 8 + y, color);
                picture.set(cell % 40 * 8 + x + 1, cell / 40 * 8 + y, color);
            }
        }
    }
    convert(picture, {"-fli", "-bg", "0"});
    EXPECT_EQ(rows_of(view({"-fli", "-bg", "0", "-flidata"})), rows_of(picture));
}

TEST_F(RoundTrip, EscosHiresBlocksStretchedAndHalved) {
    constexpr int background = 6;
    auto block_colors = [&] {
        std::vector<int> colors = maker.distinct_colors(1, {background});
        colors.push_back(background);
        return colors;
    };
    indexed_image blocks = maker.cells(312, 210, 24, 21, 1, block_colors);
    convert(blocks, {"-e2", "-bg", "6"});
    EXPECT_EQ(rows_of(view({"-e2", "-bg", "6", "-width", "312"})), rows_of(rows_doubled(blocks)));

    // -e halves the picture: pairs of equal pixels keep their colour.
    indexed_image wide = maker.cells(624, 210, 48, 21, 2, block_colors);
    convert(wide, {"-e", "-bg", "6"});
    indexed_image halved(312, 210);
    for (int y = 0; y < 210; ++y) {
        for (int x = 0; x < 312; ++x) {
            halved.set(x, y, wide.at(2 * x, y));
        }
    }
    EXPECT_EQ(rows_of(view({"-e", "-bg", "6", "-width", "624"})), rows_of(halved));
}

TEST_F(RoundTrip, EscosMulticolorBlocksWithTheSharedColours) {
    // With a forced background the shared sprite colours are 0 and 1.
    indexed_image blocks = maker.cells(312, 210, 24, 21, 2, [&] {
        std::vector<int> colors = maker.distinct_colors(1, {6, 0, 1});
        colors.insert(colors.end(), {6, 0, 1});
        return colors;
    });
    convert(blocks, {"-mc", "-e2", "-bg", "6"});
    EXPECT_EQ(rows_of(view({"-mc", "-e2", "-bg", "6", "-width", "312"})),
              rows_of(rows_doubled(blocks)));
}

/// The two frames of MCI or Asslace: frame 1 with up to three colours besides the background
/// per cell, frame 2 with up to two, so that the frames never compete for the colour RAM.
class TwoFrameRoundTrip : public RoundTrip {
protected:
    static constexpr int background = 11;

    TwoFrameRoundTrip()
        : frame_1(maker.multicolor_frame(320, 200, background, 3)),
          frame_2(maker.multicolor_frame(320, 200, background, 2)) {}

    /// The picture whose even columns make frame 1 and whose odd columns make frame 2.
    indexed_image interleaved() const {
        indexed_image picture(320, 200);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; x += 2) {
                picture.set(x, y, frame_1.at(x, y));
                picture.set(x + 1, y, frame_2.at(x, y));
            }
        }
        return picture;
    }

    indexed_image frame_1;
    indexed_image frame_2;
};

TEST_F(TwoFrameRoundTrip, MciFramesShowTheirCellsFrame2OnePixelRight) {
    convert(interleaved(), {"-mci", "-bg", "11"});
    EXPECT_EQ(rows_of(view({"-mci", "-bg", "11", "-frame", "1"})), rows_of(frame_1));
    indexed_image shown_2(320, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            shown_2.set(x, y, x == 0 ? background : frame_2.at(x - 1, y));
        }
    }
    EXPECT_EQ(rows_of(view({"-mci", "-bg", "11", "-frame", "2"})), rows_of(shown_2));
}

TEST_F(TwoFrameRoundTrip, AsslaceFramesShowTheirCellsUnderTheCheckerboard) {
    // zarnit exchanges pixels in groups of four before it splits the picture; doing the
    // same exchange here first gives the picture that splits into the two frames.
    indexed_image picture = interleaved();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; x += 4) {
            int first = y % 2 == 0 ? x : x + 2;
            int a = picture.at(first, y);
            picture.set(first, y, picture.at(first + 1, y));
            picture.set(first + 1, y, a);
        }
    }
    convert(picture, {"-ass", "-bg", "11"});
    for (int frame_number : {1, 2}) {
        SCOPED_TRACE(frame_number);
        indexed_image expected = frame_number == 1 ? frame_1 : frame_2;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                bool black_in_frame_1 = ((x + 1) / 2 + y) % 2 == 0;
                if (black_in_frame_1 == (frame_number == 1)) {
                    expected.set(x, y, 0);
                }
            }
        }
        EXPECT_EQ(rows_of(view({"-ass", "-bg", "11", "-frame", std::to_string(frame_number)})),
                  rows_of(expected));
    }
}

TEST_F(RoundTrip, HiresOverlaySpritesCoverTheThirdColours) {
    indexed_image picture = maker.cells(320, 200, 8, 8, 1, [&] { return maker.distinct_colors(2); });
    // Spots of colours that their cells do not hold, in a few places down the picture.
    struct spot {
        int x, y, color;
    };
    for (spot s : {spot{20, 5, 7}, spot{150, 40, 2}, spot{300, 90, 5}, spot{60, 150, 14},
                   spot{200, 190, 7}}) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                picture.set(s.x + dx, s.y + dy, s.color);
            }
        }
    }
    convert(picture, {"-s"});
    EXPECT_EQ(rows_of(view({"-s"})), rows_of(picture));
}

struct spot {
    int x, y, color;
};

struct overlay_case {
    const char* name;
    std::vector<spot> spots;
};

void PrintTo(const overlay_case& c, std::ostream* os) {
    *os << c.name;
}

/// Eight spots in a row across the picture, starting at column `x`, on row `y`.
std::vector<spot> row_of_spots(int x, int y, int count = 8, int step = 40) {
    const int colors[] = {7, 2, 5, 14, 10, 13, 3, 8};
    std::vector<spot> spots;
    for (int k = 0; k < count; ++k) {
        spots.push_back({x + step * k, y, colors[k % 8]});
    }
    return spots;
}

std::vector<spot> joined(std::initializer_list<std::vector<spot>> parts) {
    std::vector<spot> all;
    for (const std::vector<spot>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class OverlayRoundTrip : public RoundTrip, public testing::WithParamInterface<overlay_case> {};

// Pictures that need several sets of eight sprites: the routine of each set must re-program
// the hardware sprites after the rows of the sprites they showed and before the new ones'.
TEST_P(OverlayRoundTrip, EverySetOfSpritesShowsWhereThePictureHasIt) {
    indexed_image picture =
        maker.cells(320, 200, 8, 8, 1, [&] { return maker.distinct_colors(2); });
    for (spot s : GetParam().spots) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                picture.set(s.x + dx, s.y + dy, s.color);
            }
        }
    }
    convert(picture, {"-s"});
    std::vector<std::uint8_t> swap_code = testing_support::file_bytes(dir.file("pic.png-swap.a"));
    EXPECT_GE(std::count(swap_code.begin(), swap_code.end(), ':'), 2) << "one set only";
    EXPECT_EQ(rows_of(view({"-s"})), rows_of(picture));
}

// The test pictures whose second set starts a few rows below the first.
TEST_F(RoundTrip, OverlaySetsThatFollowCloselyShowThePicture) {
    for (const char* name : {"eight_sprites_three_rows_below", "three_sprites_two_rows_below"}) {
        SCOPED_TRACE(name);
        std::string fixture = std::string(ZARNIT_TEST_DATA) + "/overlays/" + name + ".png";
        indexed_image picture = indices_of(read_picture(fixture));
        convert(picture, {"-s"});
        EXPECT_EQ(rows_of(view({"-s"})), rows_of(picture));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sets, OverlayRoundTrip,
    testing::Values(
        overlay_case{"FarApart", joined({row_of_spots(10, 5), row_of_spots(15, 100)})},
        overlay_case{"JustBelowTheEnd", joined({row_of_spots(10, 15), row_of_spots(25, 42)})},
        overlay_case{"InTwoSteps", joined({row_of_spots(10, 5), row_of_spots(10, 45, 4, 80),
                                           row_of_spots(50, 60, 4, 80), row_of_spots(5, 150)})},
        overlay_case{"AcrossTheRightEdge",
                     joined({row_of_spots(230, 10, 3, 30), row_of_spots(10, 10, 5, 40),
                             row_of_spots(5, 70, 5, 40), row_of_spots(236, 70, 3, 30),
                             row_of_spots(20, 130), row_of_spots(120, 175, 4, 50)})}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
