#include "fit/glyphs/char_start.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "color/light_mix.h"
#include "common/c64.h"
#include "support/synthetic_pictures.h"

namespace zarnit {
namespace {

std::array<vec3, palette_size> light_of(const fit_target& target) {
    std::array<vec3, palette_size> light{};
    for (int c = 0; c < palette_size; ++c) {
        const rgb& color = target.colors_rgb[static_cast<std::size_t>(c)];
        light[static_cast<std::size_t>(c)] = {static_cast<float>(srgb_to_linear(color.r)),
                                              static_cast<float>(srgb_to_linear(color.g)),
                                              static_cast<float>(srgb_to_linear(color.b))};
    }
    return light;
}

// Every cell's dithered bits, of the multicolor or the ECM start: given a target, the start
// for each dither (the shared colours, which do not depend on it, are chosen once).
using start_for_dither = std::function<std::vector<glyph_bits>(dither_kind)>;
using start_of = std::function<start_for_dither(const fit_target&)>;

std::vector<glyph_bits> cell_bits(const glyph_screen& screen) {
    std::vector<glyph_bits> out;
    for (int glyph : screen.glyph_of) {
        out.push_back(screen.glyphs[static_cast<std::size_t>(glyph)]);
    }
    return out;
}

struct start_case {
    const char* name;
    start_of start;
};

class CharStartDither : public testing::TestWithParam<start_case> {};

// Cells, other than the first, whose bits differ between two starts.
int changed_cells(const std::vector<glyph_bits>& a, const std::vector<glyph_bits>& b) {
    int count = 0;
    for (std::size_t cell = 1; cell < a.size(); ++cell) {
        count += a[cell] != b[cell];
    }
    return count;
}

// Every dither is honoured: without dithering and with Bayer's matrix a cell's pixels
// decide its bits alone, error diffusion carries it into the neighbouring cells, and each kind
// gives its own bits.
TEST_P(CharStartDither, EveryDitherShowsInTheStart) {
    const start_of& start = GetParam().start;
    rgb_image picture = testing_support::photo_like_picture(320, 200, 3);
    rgb_image changed = picture;
    // The first cell's pixels inverted: their errors go on into the cells beside and below.
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            rgb p = changed.at(x, y);
            changed.set(
                x, y,
                rgb{static_cast<std::uint8_t>(255 - p.r), static_cast<std::uint8_t>(255 - p.g),
                    static_cast<std::uint8_t>(255 - p.b)});
        }
    }
    fit_target before = make_target(picture);
    fit_target after = make_target(changed);
    start_for_dither start_before = start(before);
    start_for_dither start_after = start(after);
    std::map<dither_kind, std::vector<glyph_bits>> bits;
    for (dither_kind kind : {dither_kind::none, dither_kind::bayer4, dither_kind::floyd_steinberg,
                             dither_kind::atkinson}) {
        SCOPED_TRACE(static_cast<int>(kind));
        bits[kind] = start_before(kind);
        bool local = kind == dither_kind::none || kind == dither_kind::bayer4;
        int changed_elsewhere = changed_cells(bits[kind], start_after(kind));
        if (local) {
            EXPECT_EQ(changed_elsewhere, 0);
        } else {
            EXPECT_GT(changed_elsewhere, 0);
        }
    }
    EXPECT_NE(bits[dither_kind::none], bits[dither_kind::bayer4]);
    EXPECT_NE(bits[dither_kind::none], bits[dither_kind::floyd_steinberg]);
    EXPECT_NE(bits[dither_kind::atkinson], bits[dither_kind::floyd_steinberg]);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CharStartDither,
    testing::Values(start_case{"Multicolor",
                               [](const fit_target& target) -> start_for_dither {
                                   std::array<int, 3> shared = choose_multicolor_shared(target, 0);
                                   return [&target, shared](dither_kind dither) {
                                       return cell_bits(multicolor_start(
                                           target, shared, light_of(target), dither));
                                   };
                               }},
                    start_case{"Ecm",
                               [](const fit_target& target) -> start_for_dither {
                                   return [&target](dither_kind dither) {
                                       return cell_bits(
                                           ecm_start(target, light_of(target), dither).screen);
                                   };
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zarnit
