#include "fit/target/picture_scaling.h"

#include <gtest/gtest.h>

#include "fit/target/tone_adjust.h"

namespace zarnit {
namespace {

rgb_image filled(int width, int height, rgb color) {
    return rgb_image{width, height,
                     std::vector<rgb>(static_cast<std::size_t>(width) * height, color)};
}

const rgb red{200, 30, 20};
const rgb blue{10, 20, 220};
const rgb bar{1, 2, 3};

scale_request request_for(scale_kind kind, double pixel_aspect) {
    scale_request r;
    r.width = 40;
    r.height = 20;
    r.pixel_aspect = pixel_aspect;
    r.kind = kind;
    r.letterbox = bar;
    return r;
}

TEST(ScalePicture, FitLeavesBarsWhereTheDisplayedShapeDiffers) {
    // A square source on a grid that shows twice as wide as tall: bars left and right.
    rgb_image out = scale_picture(filled(50, 50, red), request_for(scale_kind::fit, 1.0));
    ASSERT_EQ(out.width, 40);
    ASSERT_EQ(out.height, 20);
    EXPECT_EQ(out.at(0, 10), bar);
    EXPECT_EQ(out.at(9, 10), bar);
    EXPECT_EQ(out.at(10, 10), red);
    EXPECT_EQ(out.at(29, 0), red);
    EXPECT_EQ(out.at(30, 10), bar);
    // With pixels twice as wide as tall (multicolor), the same grid shows four times as wide:
    // the square takes 10 pixels of the 40.
    rgb_image wide = scale_picture(filled(50, 50, red), request_for(scale_kind::fit, 2.0));
    EXPECT_EQ(wide.at(15, 10), red);
    EXPECT_EQ(wide.at(24, 10), red);
    EXPECT_EQ(wide.at(14, 10), bar);
    EXPECT_EQ(wide.at(25, 10), bar);
}

TEST(ScalePicture, FillCropsTheMiddleAndStretchKeepsAll) {
    // Left third blue, the rest red, 60 x 10: fill to a 2:1 display keeps the middle 20 x 10,
    // which is all red but for a blue strip at its left.
    rgb_image source = filled(60, 10, red);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 20; ++x) {
            source.set(x, y, blue);
        }
    }
    rgb_image fill = scale_picture(source, request_for(scale_kind::fill, 1.0));
    EXPECT_EQ(fill.at(0, 10), red);
    EXPECT_EQ(fill.at(39, 10), red);
    rgb_image stretch = scale_picture(source, request_for(scale_kind::stretch, 1.0));
    EXPECT_EQ(stretch.at(0, 10), blue);
    EXPECT_EQ(stretch.at(39, 10), red);
}

TEST(AdjustTone, BrightnessContrastSaturationAndGammaWorkAsNamed) {
    rgb_image p = filled(1, 1, rgb{100, 150, 200});
    adjust_tone(p, tone_settings{});
    EXPECT_EQ(p.at(0, 0), (rgb{100, 150, 200}));
    adjust_tone(p, tone_settings{0.0, 1.0, 0.0, 1.0});
    EXPECT_EQ(p.at(0, 0).r, p.at(0, 0).g);
    EXPECT_EQ(p.at(0, 0).g, p.at(0, 0).b);

    rgb_image bright = filled(1, 1, rgb{100, 100, 100});
    adjust_tone(bright, tone_settings{1.0, 1.0, 1.0, 1.0});
    EXPECT_EQ(bright.at(0, 0), (rgb{255, 255, 255}));

    rgb_image flat = filled(1, 1, rgb{10, 240, 128});
    adjust_tone(flat, tone_settings{0.0, 0.0, 1.0, 1.0});
    EXPECT_EQ(flat.at(0, 0), (rgb{128, 128, 128}));

    rgb_image light = filled(1, 1, rgb{64, 64, 64});
    adjust_tone(light, tone_settings{0.0, 1.0, 1.0, 2.0});
    EXPECT_EQ(light.at(0, 0).r, 128);  // (64/255)^(1/2) * 255
}

}  // namespace
}  // namespace zarnit
