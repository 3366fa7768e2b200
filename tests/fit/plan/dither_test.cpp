/*
 * Checks that dithering picks colours only from the region each pixel belongs to, and that a
 * sprite picture can be altered slightly until zarnit finds the shared colours a plan asks for.
 * The tests build a flat target and a color_plan by hand: region_of holds one index into regions
 * for each pixel, so both must be filled in step. Pictures pass between the calls as one colour
 * number per logical pixel, in the order target.index gives.
 */
#include "fit/plan/dither.h"

#include <gtest/gtest.h>

#include "fit/fit_conversion.h"
#include "fit/fit_pipeline.h"
#include "fit/plan/sprite_color_forcing.h"

namespace zarnit {
namespace {

fit_target uniform_target(int width, int height, rgb color) {
    return make_target(rgb_image{
        width, height, std::vector<rgb>(static_cast<std::size_t>(width) * height, color)});
}

color_plan one_region(const fit_target& target, std::initializer_list<int> colors) {
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    color_subset set;
    for (int c : colors) {
        set.add(c);
    }
    plan.regions.push_back(set);
    return plan;
}

TEST(DitherPicture, MixesTheAllowedColoursToReachAColourBetweenThem) {
    // Grey 119 lies near the middle of black and white in CIELAB (L = 50); white 1, black 0,
    // and blue 6 as a distraction the mix must not use.
    fit_target target = uniform_target(32, 32, rgb{119, 119, 119});
    color_plan plan = one_region(target, {0, 1, 6});
    for (dither_kind kind : {dither_kind::bayer2, dither_kind::bayer4, dither_kind::bayer8,
                             dither_kind::floyd_steinberg, dither_kind::atkinson}) {
        SCOPED_TRACE(dither_name(kind));
        auto out = dither_picture(target, plan, kind);
        int white = 0;
        for (std::uint8_t c : out) {
            ASSERT_TRUE(c == 0 || c == 1) << int(c);
            white += c == 1;
        }
        // Of the 1024 pixels, 359 to 665 may be white, so the five kinds need not agree on the
        // exact share.
        double share = static_cast<double>(white) / out.size();
        EXPECT_GT(share, 0.35);
        EXPECT_LT(share, 0.65);
    }
    // Without dithering nothing sets one pixel of a flat target apart from another, so a single
    // colour must fill the whole picture.
    auto plain = dither_picture(target, plan, dither_kind::none);
    for (std::uint8_t c : plain) {
        ASSERT_EQ(c, plain[0]);
    }
}

TEST(DitherPicture, ErrorStaysInsideEachRegionsColours) {
    fit_target target = uniform_target(16, 8, rgb{119, 119, 119});
    color_plan plan = one_region(target, {0, 1});
    color_subset reds;
    reds.add(2);
    reds.add(10);
    // Lands at index 1, the number the right half is given below; index 0 stays black and white.
    plan.regions.push_back(reds);
    for (int y = 0; y < 8; ++y) {
        for (int x = 8; x < 16; ++x) {
            plan.region_of[target.index(x, y)] = 1;
        }
    }
    // Floyd-Steinberg passes a pixel's error on to its neighbours, and columns 7 and 8 are
    // neighbours in different regions. Each side must still keep to its own pair of colours.
    auto out = dither_picture(target, plan, dither_kind::floyd_steinberg);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            int c = out[target.index(x, y)];
            EXPECT_TRUE(x < 8 ? (c == 0 || c == 1) : (c == 2 || c == 10)) << x << "," << y;
        }
    }
}

TEST(MakeSpriteColorsFound, MakesZarnitFindTheChosenSharedColours) {
    // Two ESCOS multicolor blocks side by side (12 x 21 logical pixels each). The chosen
    // shared colours are 14, 11 and 6; the only four-colour block has own colour 12, so on
    // its own zarnit would take 14, 12 and 11.
    fit_options options;
    options.mode = fit_mode::escos_multicolor;
    options.width = 48;
    options.height = 21;
    fit_geometry g = geometry_for(options);
    // A multicolor pixel is two screen pixels wide, so 24 logical columns cover the 48 of
    // options.width.
    fit_target target = uniform_target(24, 21, rgb{149, 149, 149});
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    plan.shared_colors = {14, 11, 6};
    color_subset first;
    for (int c : {14, 11, 6, 12}) {
        first.add(c);
    }
    color_subset second;
    for (int c : {14, 11, 6}) {
        second.add(c);
    }
    plan.regions = {first, second};
    std::vector<std::uint8_t> logical(target.pixels.size(), 14);
    for (int y = 0; y < 21; ++y) {
        for (int x = 12; x < 24; ++x) {
            plan.region_of[target.index(x, y)] = 1;
        }
    }
    // The first block now has 249 pixels of 14 and one each of 11, 6 and 12. The second has only
    // 14 and a single 11, so 6 is absent there.
    logical[target.index(0, 0)] = 11;
    logical[target.index(1, 0)] = 6;
    logical[target.index(2, 0)] = 12;
    logical[target.index(12, 0)] = 11;
    EXPECT_EQ(check_conversion(to_zarnit_picture(logical, g), options.mode).found_colors,
              (std::vector<int>{14, 12, 11}));

    // Edits logical in place; the checks below mean nothing if it reports failure, hence the
    // assertion.
    ASSERT_TRUE(make_sprite_colors_found(logical, plan, target, g));
    EXPECT_EQ(check_conversion(to_zarnit_picture(logical, g), options.mode).found_colors,
              (std::vector<int>{14, 11, 6}));
    // Only a few pixels changed, and all within the second block's new colours.
    int changed = 0;
    for (int y = 0; y < 21; ++y) {
        for (int x = 12; x < 24; ++x) {
            int c = logical[target.index(x, y)];
            // Pixel (12, 0) was 11 from the start, so it is left out; elsewhere in this block a
            // colour other than 14 is a change.
            changed += c != 14 && !(x == 12 && y == 0);
            EXPECT_TRUE(plan.regions[1].contains(c));
        }
    }
    EXPECT_LE(changed, 2);
}

}  // namespace
}  // namespace zarnit
