/*
 * Adjusts tone through two 256-entry tables, one before and one after the saturation step, so that
 * the power function runs per level and not per pixel. Neutral settings return early and leave the
 * pixels untouched.
 */
#include "fit/target/tone_adjust.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarnit {
namespace {

std::uint8_t to_channel(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

bool is_identity(const tone_settings& tone) {
    return tone.brightness == 0.0 && tone.contrast == 1.0 && tone.saturation == 1.0 &&
           tone.gamma == 1.0;
}

}  // namespace

void adjust_tone(rgb_image& picture, const tone_settings& tone) {
    if (is_identity(tone)) {
        return;
    }
    std::array<double, 256> levels{};
    std::array<std::uint8_t, 256> gamma{};
    for (int i = 0; i < 256; ++i) {
        // Contrast pivots on middle grey: at contrast 2, level 191 becomes (0.749 - 0.5) * 2 +
        // 0.5, about 0.998.
        levels[i] = std::clamp((i / 255.0 - 0.5) * tone.contrast + 0.5 + tone.brightness, 0.0, 1.0);
        gamma[i] = to_channel(std::pow(i / 255.0, 1.0 / tone.gamma));
    }
    for (rgb& p : picture.pixels) {
        double r = levels[p.r];
        double g = levels[p.g];
        double b = levels[p.b];
        // The weights add up to 1, so greys survive any saturation.
        double grey = 0.299 * r + 0.587 * g + 0.114 * b;
        r = grey + (r - grey) * tone.saturation;
        g = grey + (g - grey) * tone.saturation;
        b = grey + (b - grey) * tone.saturation;
        // Saturation above 1 can leave the range 0 to 1; to_channel clamps it to a valid table
        // index.
        p = rgb{gamma[to_channel(r)], gamma[to_channel(g)], gamma[to_channel(b)]};
    }
}

}  // namespace zarnit
