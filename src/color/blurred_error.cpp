/*
 * Measures how different two pictures look once fine detail has blended together. Each picture is
 * turned into linear light, blurred across and then down, and taken to Lab pixel by pixel, where
 * the CIEDE2000 differences are averaged. Both pictures need the same size, because the
 * reference's width and height index both.
 */
#include "color/blurred_error.h"

#include <algorithm>
#include <array>
#include <vector>

#include "color/gaussian_weights.h"
#include "color/lab_color.h"
#include "color/light_mix.h"

namespace zarnit {
namespace {

using light = std::array<float, 3>;

std::vector<light> blurred_light(const rgb_image& picture) {
    constexpr int radius = 3;
    std::array<float, 2 * radius + 1> kernel{};
    gaussian_weights(kernel);
    int w = picture.width;
    int h = picture.height;
    std::vector<light> lin(picture.pixels.size());
    for (std::size_t i = 0; i < lin.size(); ++i) {
        const rgb& p = picture.pixels[i];
        lin[i] = {static_cast<float>(srgb_to_linear(p.r)), static_cast<float>(srgb_to_linear(p.g)),
                  static_cast<float>(srgb_to_linear(p.b))};
    }
    std::vector<light> out(lin.size());
    for (bool horizontal : {true, false}) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                light acc{};
                // The border pixel repeats beyond the edge: at x = 0 the offsets -3 to 0 all read
                // column 0, so a flat area keeps its value up to the border.
                for (int k = -radius; k <= radius; ++k) {
                    int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                    int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                    const light& p = lin[static_cast<std::size_t>(sy) * w + sx];
                    for (int c = 0; c < 3; ++c) {
                        acc[c] += kernel[k + radius] * p[c];
                    }
                }
                out[static_cast<std::size_t>(y) * w + x] = acc;
            }
        }
        // The second pass reads the first one's result, and after its own swap the finished blur
        // is back in `lin`.
        lin.swap(out);
    }
    return lin;
}

lab lab_of_light(const light& l) {
    return rgb_to_lab(rgb{linear_to_srgb(l[0]), linear_to_srgb(l[1]), linear_to_srgb(l[2])});
}

}  // namespace

double blurred_error(const rgb_image& reference, const rgb_image& shown, int first_column) {
    // The blur covers the skipped columns too, so they still bleed into the first counted ones.
    std::vector<light> a = blurred_light(reference);
    std::vector<light> b = blurred_light(shown);
    double sum = 0;
    long count = 0;
    for (int y = 0; y < reference.height; ++y) {
        for (int x = first_column; x < reference.width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * reference.width + x;
            sum += ciede2000(lab_of_light(a[i]), lab_of_light(b[i]));
            ++count;
        }
    }
    // No counted pixel, as with `first_column` at or past the width, gives 0.
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
}

}  // namespace zarnit
