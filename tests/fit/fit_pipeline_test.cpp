#include "fit/fit_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "cells/colorset.h"
#include "color/blurred_error.h"
#include "color/palette.h"
#include "common/parallel_tasks.h"
#include "fit/fit_conversion.h"
#include "support/synthetic_pictures.h"
#include "support/test_support.h"

namespace zarnit {
namespace {

using testing_support::synthetic_pictures;

struct mode_case {
    const char* name;
    fit_mode mode;
    bool halve_width;
};

const mode_case all_modes[] = {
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

fit_options options_for(const mode_case& mode, dither_kind dither) {
    fit_options options;
    options.mode = mode.mode;
    options.halve_width = mode.halve_width;
    options.dither = dither;
    return options;
}

// The colour rules checked straight on the cells, without the rule simulation.
void expect_cells_keep_limits(const fit_result& result, fit_mode mode) {
    const indexed_image& p = result.zarnit_picture;
    const fit_geometry& g = result.geometry;
    int background = result.plan.shared_colors.empty() ? -1 : result.plan.shared_colors[0];
    for (int y0 = 0; y0 < p.height(); y0 += g.cell_height) {
        for (int x0 = 0; x0 < p.width(); x0 += g.cell_width) {
            colorset colors;
            for (int y = y0; y < y0 + g.cell_height; ++y) {
                colorset row;
                for (int x = x0; x < x0 + g.cell_width; ++x) {
                    colors.add(p.at(x, y));
                    row.add(p.at(x, y));
                    if (g.pair_width == 2) {
                        ASSERT_EQ(p.at(x, y), p.at(x - x % 2, y)) << "unequal pair at " << x;
                    }
                }
                if (mode == fit_mode::fli) {
                    ASSERT_LE(row.count(), 4);
                    if (row.count() == 4) {
                        ASSERT_TRUE(row.contains(background));
                    }
                }
            }
            SCOPED_TRACE("cell at " + std::to_string(x0) + "," + std::to_string(y0));
            switch (mode) {
                case fit_mode::hires:
                    ASSERT_LE(colors.count(), 2);
                    break;
                case fit_mode::escos_hires:
                    ASSERT_LE(colors.count(), 2);
                    if (colors.count() == 2) {
                        ASSERT_TRUE(colors.contains(background));
                    }
                    break;
                case fit_mode::multicolor:
                    ASSERT_LE(colors.count(), 4);
                    if (colors.count() == 4) {
                        ASSERT_TRUE(colors.contains(background));
                    }
                    break;
                case fit_mode::escos_multicolor:
                    ASSERT_LE(colors.count(), 4);
                    if (colors.count() == 4) {
                        for (int shared : result.plan.shared_colors) {
                            ASSERT_TRUE(colors.contains(shared));
                        }
                    }
                    break;
                case fit_mode::mci:
                case fit_mode::asslace:
                    // Two frames of four colours each, the background and one more shared.
                    ASSERT_LE(colors.count(), 6);
                    break;
                case fit_mode::fli:
                    break;
                case fit_mode::chars_hires:
                case fit_mode::chars_multicolor:
                case fit_mode::ecm:
                case fit_mode::petscii:
                    FAIL() << "the character modes are fitted by fit_char_screen";
            }
        }
    }
}

class FitEveryMode : public testing::TestWithParam<mode_case> {};

TEST_P(FitEveryMode, OutputKeepsTheModesRulesForEveryPictureAndDither) {
    for (const auto& picture : synthetic_pictures()) {
        for (dither_kind dither :
             {dither_kind::none, dither_kind::floyd_steinberg, dither_kind::bayer4}) {
            SCOPED_TRACE(picture.name + " " + dither_name(dither));
            fit_result result = fit_picture(picture.picture, options_for(GetParam(), dither));
            conversion_outcome outcome = check_conversion(result.zarnit_picture, GetParam().mode);
            EXPECT_EQ(outcome.failure, "");
            EXPECT_EQ(outcome.found_colors, result.zarnit_colors);
            fit_mode mode = GetParam().mode;
            if (mode != fit_mode::multicolor && mode != fit_mode::escos_hires) {
                // Where the split into colour sources depends on it, zarnit finds exactly
                // the colours the fit chose.
                std::vector<int> chosen = result.plan.shared_colors;
                if (mode == fit_mode::mci || mode == fit_mode::asslace) {
                    chosen.push_back(chosen.front());
                }
                EXPECT_EQ(outcome.found_colors, chosen);
            }
            expect_cells_keep_limits(result, GetParam().mode);
        }
    }
}

TEST_P(FitEveryMode, OutputPixelsArePaletteColoursAtTheModesSize) {
    auto pictures = synthetic_pictures();
    fit_result result = fit_picture(pictures[2].picture, options_for(GetParam(), dither_kind::atkinson));
    const fit_geometry& g = result.geometry;
    EXPECT_EQ(result.output.width, g.picture_width() * (GetParam().halve_width ? 2 : 1));
    EXPECT_EQ(result.output.height, g.picture_height());
    std::set<std::uint32_t> colors(palette.begin(), palette.end());
    for (int y = 0; y < result.output.height; ++y) {
        for (int x = 0; x < result.output.width; ++x) {
            rgb p = result.output.at(x, y);
            std::uint32_t packed = (p.r << 16) | (p.g << 8) | p.b;
            ASSERT_TRUE(colors.count(packed));
            // Each pixel maps back to the index it was written for.
            ASSERT_EQ(find_closest_color(p),
                      result.zarnit_picture.at(x / (GetParam().halve_width ? 2 : 1), y));
        }
    }
}

TEST_P(FitEveryMode, GivesTheSameResultOnOneThreadAsOnMany) {
    // Shared colours, planning, the search's bands and its marking all run side by side.
    rgb_image photo = testing_support::photo_like_picture(320, 200, 5);
    fit_options options = options_for(GetParam(), dither_kind::floyd_steinberg);
    auto fitted_on = [&](int threads) {
        task_thread_limit limit(threads);
        return fit_picture(photo, options);
    };
    fit_result alone = fitted_on(1);
    fit_result shared = fitted_on(4);
    EXPECT_EQ(shared.logical, alone.logical);
    EXPECT_EQ(shared.plan.shared_colors, alone.plan.shared_colors);
    EXPECT_EQ(shared.zarnit_colors, alone.zarnit_colors);
}

INSTANTIATE_TEST_SUITE_P(Modes, FitEveryMode, testing::ValuesIn(all_modes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the calm of the search after error diffusion, on small fixtures ---------------------

struct calm_case {
    const char* name;
    fit_mode mode;
    calm_level calm;
    int first_column = 0;  ///< FLI's leftmost columns show the machine's own colours
};

const calm_case calm_cases[] = {
    {"HiresMedium", fit_mode::hires, calm_level::medium},
    {"HiresOff", fit_mode::hires, calm_level::off},
    {"HiresHigh", fit_mode::hires, calm_level::high},
    {"MulticolorMedium", fit_mode::multicolor, calm_level::medium},
};

// FLI judged without its 24 leftmost columns, which show the machine's own colours.
const calm_case edge_cases[] = {
    {"HiresMedium", fit_mode::hires, calm_level::medium},
    {"HiresOff", fit_mode::hires, calm_level::off},
    {"HiresHigh", fit_mode::hires, calm_level::high},
    {"MulticolorMedium", fit_mode::multicolor, calm_level::medium},
    {"FliMedium", fit_mode::fli, calm_level::medium, 24},
};

// FLI judged without its 24 leftmost columns (in bands of 16 from column 32).
const calm_case gradient_cases[] = {
    {"HiresMedium", fit_mode::hires, calm_level::medium},
    {"HiresOff", fit_mode::hires, calm_level::off},
    {"HiresHigh", fit_mode::hires, calm_level::high},
    {"MulticolorMedium", fit_mode::multicolor, calm_level::medium},
    {"FliMedium", fit_mode::fli, calm_level::medium, 32},
};

// Hires only: a multicolor cell's four colours let a flat light grey mix white with the
// dark grey 12 too.
const calm_case flat_cases[] = {
    {"HiresMedium", fit_mode::hires, calm_level::medium},
    {"HiresOff", fit_mode::hires, calm_level::off},
    {"HiresHigh", fit_mode::hires, calm_level::high},
};

class FitCalm : public testing::TestWithParam<calm_case> {
protected:
    fit_result fit(const rgb_image& picture) const {
        fit_options options;
        options.mode = GetParam().mode;
        options.calm = GetParam().calm;
        options.scale = scale_kind::stretch;
        options.scale_chosen = true;
        return fit_picture(picture, options);
    }
};

class FitCalmFlat : public FitCalm {};
class FitCalmEdge : public FitCalm {};
class FitCalmGradient : public FitCalm {};

rgb_image filled(int width, int height, rgb color) {
    return rgb_image{width, height,
                     std::vector<rgb>(static_cast<std::size_t>(width) * height, color)};
}

double luma(rgb p) {
    return 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
}

// How much the luma of a picture, seen from afar, varies over the picture away from its
// borders: what a flat area's pattern shows as noise.
double ripple(const rgb_image& picture) {
    rgb_image seen = seen_from_afar(picture);
    double sum = 0;
    double squares = 0;
    int n = 0;
    for (int y = 8; y < picture.height - 8; ++y) {
        for (int x = 8; x < picture.width - 8; ++x) {
            double l = luma(seen.at(x, y));
            sum += l;
            squares += l * l;
            ++n;
        }
    }
    double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

TEST_P(FitCalmFlat, FlatAreaBetweenTwoColoursGetsAnEvenPatternOfThoseTwo) {
    // Light grey between the palette's grey 15 and white 1; black pixels among them, or
    // clumps that show from afar, are the noise this guards against.
    fit_result result = fit(filled(320, 200, rgb{200, 200, 200}));
    const indexed_image& p = result.zarnit_picture;
    int white = 0;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            int c = p.at(x, y);
            ASSERT_TRUE(c == 15 || c == 1) << "colour " << c << " at " << x << "," << y;
            white += c == 1;
        }
    }
    double share = static_cast<double>(white) / (p.width() * p.height());
    EXPECT_GT(share, 0.3);
    EXPECT_LT(share, 0.5);
    // The same pixels scattered at random show from afar as several times the ripple.
    rgb_image scattered = result.output;
    std::mt19937 random(7);
    std::shuffle(scattered.pixels.begin(), scattered.pixels.end(), random);
    EXPECT_LT(ripple(result.output), 0.35 * ripple(scattered))
        << ripple(result.output) << " against " << ripple(scattered);
}

TEST_P(FitCalmEdge, EdgeBetweenTwoFlatColoursStaysSharp) {
    // Cyan beside orange, scaled down from twice the size so that the picture is not taken
    // 1:1 and the scaling softens the edge; the edge falls inside a cell.
    rgb_image picture = filled(640, 400, rgb{0x70, 0xA4, 0xB2});
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 332; x < picture.width; ++x) {
            picture.set(x, y, rgb{0x6F, 0x4F, 0x25});
        }
    }
    fit_result result = fit(picture);
    const indexed_image& p = result.zarnit_picture;
    int edge = 166;
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            if (x >= GetParam().first_column && std::abs(x - edge) >= 3) {
                ASSERT_EQ(p.at(x, y), x < edge ? 3 : 8) << x << "," << y;
            }
        }
    }
}

TEST_P(FitCalmGradient, GradientStillDithers) {
    // A grey ramp from black to white: from afar every band of columns is as light as the
    // ramp there, which the palette's five greys alone cannot give.
    rgb_image ramp{320, 200, std::vector<rgb>(320 * 200)};
    for (int y = 0; y < ramp.height; ++y) {
        for (int x = 0; x < ramp.width; ++x) {
            auto v = static_cast<std::uint8_t>(x * 255 / (ramp.width - 1));
            ramp.set(x, y, rgb{v, v, v});
        }
    }
    fit_result result = fit(ramp);
    rgb_image seen = seen_from_afar(result.output);
    rgb_image wanted = seen_from_afar(ramp);
    int dithered = 0;
    int bands = 0;
    for (int x0 = GetParam().first_column; x0 < 320; x0 += 16, ++bands) {
        double shown = 0;
        double target = 0;
        std::set<int> colors;
        for (int y = 8; y < 192; ++y) {
            for (int x = x0; x < x0 + 16; ++x) {
                shown += luma(seen.at(x, y));
                target += luma(wanted.at(x, y));
                colors.insert(result.zarnit_picture.at(x, y));
            }
        }
        EXPECT_NEAR(shown / (16 * 184), target / (16 * 184), 6.0) << "columns from " << x0;
        dithered += colors.size() >= 2;
    }
    EXPECT_GE(dithered, bands - 2);
}

TEST_P(FitCalm, AreaOfAColourNoPaletteColourComesNearIsNotShownFlat) {
    // A saturated orange-red: the nearest colour, light red 10, shows it dull. Flat light
    // red is the least error from afar, and reads as a surface of the wrong colour; a sparse
    // even texture of the colours that come next costs little from afar.
    rgb orange_red{218, 72, 49};
    rgb_image picture = filled(320, 200, orange_red);
    fit_result result = fit(picture);
    const indexed_image& p = result.zarnit_picture;
    std::vector<int> counts(16);
    for (int y = 0; y < p.height(); ++y) {
        for (int x = 0; x < p.width(); ++x) {
            ++counts[p.at(x, y)];
        }
    }
    double most = *std::max_element(counts.begin(), counts.end());
    EXPECT_LT(most / (p.width() * p.height()), 0.97);
    double flat_error = blurred_error(picture, filled(320, 200, rgb_of_packed(palette[10])));
    EXPECT_LT(blurred_error(picture, result.output), 1.05 * flat_error);
}

INSTANTIATE_TEST_SUITE_P(Levels, FitCalm, testing::ValuesIn(calm_cases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Levels, FitCalmEdge, testing::ValuesIn(edge_cases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Levels, FitCalmFlat, testing::ValuesIn(flat_cases),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Levels, FitCalmGradient, testing::ValuesIn(gradient_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
