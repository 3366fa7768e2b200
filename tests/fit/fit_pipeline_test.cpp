#include "fit/fit_pipeline.h"

#include <gtest/gtest.h>

#include <set>

#include "cells/colorset.h"
#include "color/palette.h"
#include "fit/fit_conversion.h"
#include "support/synthetic_pictures.h"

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

INSTANTIATE_TEST_SUITE_P(Modes, FitEveryMode, testing::ValuesIn(all_modes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
