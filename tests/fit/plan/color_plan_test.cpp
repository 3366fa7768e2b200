#include "fit/plan/color_plan.h"

#include <gtest/gtest.h>

#include "color/palette.h"
#include "common/c64.h"
#include "fit/fit_options.h"

namespace zarnit {
namespace {

constexpr int cyan = 3;
constexpr int orange = 8;
constexpr int brown = 9;
constexpr int light_grey = 15;

// FLI's logical grid: cyan up to column 83, orange from there, so that the cell of columns
// 80-83 mixes the two and the cell of columns 84-87 is orange alone.
struct fli_fixture {
    fit_geometry geometry;
    fit_target source;

    fli_fixture() {
        fit_options options;
        options.mode = fit_mode::fli;
        geometry = geometry_for(options);
        rgb_image picture{geometry.logical_width, geometry.logical_height,
                          std::vector<rgb>(static_cast<std::size_t>(geometry.logical_width) *
                                           geometry.logical_height)};
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                picture.set(x, y, rgb_of_packed(palette[x < 83 ? cyan : orange]));
            }
        }
        source = make_target(picture);
    }

    const color_subset& colors_at(const color_plan& plan, int x, int y) const {
        return plan.regions[plan.region_of[source.index(x, y)]];
    }
};

TEST(PlanColors, FliRowOfOneColourTakesNoColourForADitheringsCarriedError) {
    // What a dithering aimed at: one pixel of the orange area pulled to brown by the error
    // an edge carried to it. The picture there is orange all the same.
    fli_fixture f;
    std::vector<lab> wanted = f.source.pixels;
    wanted[f.source.index(84, 3)] = f.source.colors[brown];
    fit_target aim;
    retarget(aim, wanted, f.source);

    color_plan plan = plan_colors(aim, f.geometry, fit_mode::fli, {light_grey}, 0.0f, &f.source);
    for (int y = 0; y < 16; ++y) {
        SCOPED_TRACE(y);
        const color_subset& flat = f.colors_at(plan, 84, y);
        EXPECT_TRUE(flat.contains(orange));
        EXPECT_FALSE(flat.contains(brown));
        // The cell across the edge keeps both colours its pixels show.
        const color_subset& edge = f.colors_at(plan, 80, y);
        EXPECT_TRUE(edge.contains(cyan) && edge.contains(orange));
    }
}

TEST(PlanColors, FliRowBetweenTwoColoursKeepsBothForMixing) {
    // A flat colour halfway between orange and brown: no pixel is near either, and the row
    // shows it only by mixing the two.
    fli_fixture f;
    lab a = f.source.colors[orange];
    lab b = f.source.colors[brown];
    std::vector<lab> between(f.source.pixels.size(),
                             lab{(a.l + b.l) / 2, (a.a + b.a) / 2, (a.b + b.b) / 2});
    fit_target target;
    retarget(target, between, f.source);

    color_plan plan = plan_colors(target, f.geometry, fit_mode::fli, {light_grey}, 0.5f);
    const color_subset& row = f.colors_at(plan, 84, 3);
    EXPECT_TRUE(row.contains(orange) && row.contains(brown));
}

}  // namespace
}  // namespace zarnit
