/*
 * Converts a scaled picture to Lab and tabulates each pixel's distance to the 16 shown colours,
 * either for a new target or for one aimed at other pixel values.
 */
#include "fit/fit_target.h"

namespace zarnit {
namespace {

void measure_distances(fit_target& target) {
    std::size_t n = target.pixels.size();
    target.distance.resize(n);
    target.nearest.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        lab p = target.pixels[i];
        // Entry 0 is written before it is first compared, so old values in a reused table do no
        // harm. The strict comparison lets the lowest index win a tie: distances 5, 3, 3 give
        // colour 1.
        int best = 0;
        for (int c = 0; c < 16; ++c) {
            float d = delta_e76(p, target.colors[c]);
            target.distance[i][c] = d;
            if (d < target.distance[i][best]) {
                best = c;
            }
        }
        target.nearest[i] = static_cast<std::uint8_t>(best);
    }
}

}  // namespace

fit_target make_target(const rgb_image& scaled) {
    return make_target(scaled, display_palette_colors(display_palette::zarnit));
}

fit_target make_target(const rgb_image& scaled, const std::array<rgb, 16>& shown) {
    fit_target target;
    target.width = scaled.width;
    target.height = scaled.height;
    target.colors_rgb = shown;
    target.colors = lab_of(shown);
    target.pixels.resize(scaled.pixels.size());
    for (std::size_t i = 0; i < scaled.pixels.size(); ++i) {
        target.pixels[i] = rgb_to_lab(scaled.pixels[i]);
    }
    measure_distances(target);
    return target;
}

// Size and colours come from like, so wanted must hold one value for each of its pixels, in the
// same order.
void retarget(fit_target& target, const std::vector<lab>& wanted, const fit_target& like) {
    target.width = like.width;
    target.height = like.height;
    target.colors_rgb = like.colors_rgb;
    target.colors = like.colors;
    target.pixels = wanted;
    measure_distances(target);
}

}  // namespace zarnit
