#include "fit/search/blur_refine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "color/blurred_error.h"
#include "color/light_mix.h"
#include "common/parallel_tasks.h"
#include "fit/plan/dither.h"

namespace zarnit {
namespace {

struct refine_case {
    const char* name;
    int pair_width;
};

fit_geometry geometry_of(int width, int height, int pair_width) {
    fit_geometry g;
    g.logical_width = width;
    g.logical_height = height;
    g.pair_width = pair_width;
    return g;
}

// The picture as the screen shows it: each logical pixel `pair_width` pixels wide.
rgb_image widened(const fit_target& target, int pair_width,
                  const std::vector<std::uint8_t>* logical) {
    rgb_image out{target.width * pair_width, target.height,
                  std::vector<rgb>(target.pixels.size() * pair_width)};
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            int i = target.index(x / pair_width, y);
            out.set(x, y, logical ? target.colors_rgb[(*logical)[i]] : rgb{});
        }
    }
    return out;
}

class BlurRefine : public testing::TestWithParam<refine_case> {};

TEST_P(BlurRefine, BringsTheBlurredPictureNearerWithinEachRegionsColours) {
    // A grey ramp; the left half may take black and white, the right half the two reds.
    const int width = 48;
    const int height = 16;
    const int pair = GetParam().pair_width;
    rgb_image ramp{width, height, std::vector<rgb>(width * height)};
    rgb_image reference{width * pair, height, std::vector<rgb>(width * pair * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto v = static_cast<std::uint8_t>(40 + 170 * x / (width - 1));
            ramp.set(x, y, rgb{v, v, v});
            for (int k = 0; k < pair; ++k) {
                reference.set(x * pair + k, y, rgb{v, v, v});
            }
        }
    }
    fit_target target = make_target(ramp);
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    color_subset mono;
    mono.add(0);
    mono.add(1);
    color_subset reds;
    reds.add(2);
    reds.add(10);
    plan.regions = {mono, reds};
    for (int y = 0; y < height; ++y) {
        for (int x = width / 2; x < width; ++x) {
            plan.region_of[target.index(x, y)] = 1;
        }
    }
    auto logical = dither_picture(target, plan, dither_kind::none);
    double before = blurred_error(reference, widened(target, pair, &logical));

    refine_for_blur(target, geometry_of(width, height, pair), plan, logical, 6);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = logical[target.index(x, y)];
            ASSERT_TRUE(x < width / 2 ? (c == 0 || c == 1) : (c == 2 || c == 10)) << x << "," << y;
        }
    }
    double after = blurred_error(reference, widened(target, pair, &logical));
    EXPECT_LT(after, 0.8 * before) << before << " -> " << after;
}

TEST_P(BlurRefine, LeavesAPictureThatIsAlreadyExactAlone) {
    const int width = 16;
    const int height = 8;
    const int pair = GetParam().pair_width;
    rgb_image picture{width, height, std::vector<rgb>(width * height)};
    fit_target palette_only = make_target(picture);
    std::vector<std::uint8_t> logical(picture.pixels.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int c = (x / 4 + y / 4) % 2 == 0 ? 6 : 14;
            logical[y * width + x] = static_cast<std::uint8_t>(c);
            picture.set(x, y, palette_only.colors_rgb[c]);
        }
    }
    fit_target target = make_target(picture);
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    color_subset blues;
    for (int c : {6, 14, 0, 1}) {
        blues.add(c);
    }
    plan.regions = {blues};
    auto refined = logical;
    refine_for_blur(target, geometry_of(width, height, pair), plan, refined, 6);
    EXPECT_EQ(refined, logical);
}

TEST_P(BlurRefine, EvensOutAPatternWhoseMixIsRightBySwappingNeighbours) {
    // Grey at the even mix of black and white, started as stripes two pixels wide: the mix
    // is right, so no pixel gains alone from turning, but the stripes show from afar. Pairs
    // of neighbours that swap their colours keep the mix and even it out.
    const int width = 32;
    const int height = 24;
    const int pair = GetParam().pair_width;
    rgb_image picture{width, height, std::vector<rgb>(width * height)};
    fit_target palette_only = make_target(picture);
    rgb grey = mix_in_linear_light(palette_only.colors_rgb[0], palette_only.colors_rgb[1]);
    for (rgb& p : picture.pixels) {
        p = grey;
    }
    fit_target target = make_target(picture);
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    color_subset mono;
    mono.add(0);
    mono.add(1);
    plan.regions = {mono};
    std::vector<std::uint8_t> logical(target.pixels.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            logical[target.index(x, y)] = static_cast<std::uint8_t>(x / 2 % 2);
        }
    }
    rgb_image reference = widened(target, pair, nullptr);
    for (rgb& p : reference.pixels) {
        p = grey;
    }
    double before = blurred_error(reference, widened(target, pair, &logical));

    refine_for_blur(target, geometry_of(width, height, pair), plan, logical, 6);

    int white = 0;
    for (std::uint8_t c : logical) {
        white += c == 1;
    }
    EXPECT_NEAR(white, width * height / 2, width * height / 20);
    double after = blurred_error(reference, widened(target, pair, &logical));
    // From about 8 (hires) and 21 (multicolor): turning single pixels alone leaves 2.6 and
    // 2.7, with swaps the even pattern comes to 2.0 and 1.8.
    EXPECT_LT(after, 2.3) << before << " -> " << after;
}

TEST_P(BlurRefine, GivesTheSameResultOnOneThreadAsOnMany) {
    // Tall enough for several bands of rows, searched side by side on many threads.
    const int width = 24;
    const int height = 136;
    const int pair = GetParam().pair_width;
    rgb_image picture{width, height, std::vector<rgb>(width * height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y,
                        rgb{static_cast<std::uint8_t>((x * 37 + y * 11) % 256),
                            static_cast<std::uint8_t>((x * 5 + y * 23) % 256),
                            static_cast<std::uint8_t>((x * y * 7) % 256)});
        }
    }
    fit_target target = make_target(picture);
    color_plan plan;
    plan.region_of.assign(target.pixels.size(), 0);
    for (int c = 0; c < 4; ++c) {
        color_subset set;
        for (int k = 0; k < 4; ++k) {
            set.add(c * 4 + k);
        }
        plan.regions.push_back(set);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            plan.region_of[target.index(x, y)] = (x / 8 + y / 8) % 4;
        }
    }
    const auto start = dither_picture(target, plan, dither_kind::none);
    auto refined_on = [&](int threads) {
        task_thread_limit limit(threads);
        auto logical = start;
        refine_for_blur(target, geometry_of(width, height, pair), plan, logical, 4);
        return logical;
    };
    auto alone = refined_on(1);
    EXPECT_NE(alone, start);
    EXPECT_EQ(refined_on(4), alone);
}

// FNV-1a of the chosen colours, to pin a search's whole result.
std::uint64_t digest_of(const std::vector<std::uint8_t>& logical) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t v : logical) {
        h ^= v;
        h *= 1099511628211ull;
    }
    return h;
}

TEST(BlurRefineResults, StayThoseOfTheWholePictureSearchAtEveryBandEdge) {
    // The search blurs the target again a band of rows at a time, and a large picture's
    // search keeps only each pixel's linearisation and works every colour's light out from
    // it when a trial asks: with either storage its choices must stay exactly those of the
    // search that kept all sixteen colours' light and blurred the whole target at once,
    // recorded here. Heights of one row, of fewer rows than the blur reaches, and of two
    // bands that do not split evenly.
    struct pinned {
        int pair_width;
        int height;
        std::uint64_t digest;
    };
    const pinned cases[] = {
        {1, 1, 0x715b77f93f4807ffull},  {1, 5, 0x90bb09e1bd979651ull},
        {1, 75, 0x691935ca326d98ceull}, {2, 1, 0xeb460811817e2e87ull},
        {2, 5, 0xc873302bca55ebecull},  {2, 75, 0x24aa97d3ada5694aull},
    };
    const int width = 24;
    for (const pinned& c : cases) {
        rgb_image picture{width, c.height, std::vector<rgb>(width * c.height)};
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < width; ++x) {
                picture.set(x, y,
                            rgb{static_cast<std::uint8_t>((x * 37 + y * 11) % 256),
                                static_cast<std::uint8_t>((x * 5 + y * 23) % 256),
                                static_cast<std::uint8_t>((x * y * 7) % 256)});
            }
        }
        fit_target target = make_target(picture);
        color_plan plan;
        for (int r = 0; r < 4; ++r) {
            color_subset set;
            for (int k = 0; k < 4; ++k) {
                set.add(r * 4 + k);
            }
            plan.regions.push_back(set);
        }
        plan.region_of.assign(target.pixels.size(), 0);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < width; ++x) {
                plan.region_of[target.index(x, y)] = (x / 8 + y / 8) % 4;
            }
        }
        const auto start = dither_picture(target, plan, dither_kind::none);
        for (seen_light_storage storage :
             {seen_light_storage::kept, seen_light_storage::worked_out}) {
            auto logical = start;
            refine_for_blur(target, geometry_of(width, c.height, c.pair_width), plan, logical, 4,
                            search_calm{}, storage);
            SCOPED_TRACE("pair width " + std::to_string(c.pair_width) + ", height " +
                         std::to_string(c.height) + ", light " +
                         (storage == seen_light_storage::kept ? "kept" : "worked out"));
            EXPECT_NE(logical, start);
            EXPECT_EQ(digest_of(logical), c.digest);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PixelWidths, BlurRefine,
                         testing::Values(refine_case{"Hires", 1}, refine_case{"Multicolor", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
