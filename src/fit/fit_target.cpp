#include "fit/fit_target.h"

namespace zarnit {

fit_target make_target(const rgb_image& scaled) {
    fit_target target;
    target.width = scaled.width;
    target.height = scaled.height;
    std::size_t n = scaled.pixels.size();
    target.pixels.resize(n);
    target.distance.resize(n);
    target.nearest.resize(n);
    const auto& colors = palette_lab();
    for (std::size_t i = 0; i < n; ++i) {
        lab p = rgb_to_lab(scaled.pixels[i]);
        target.pixels[i] = p;
        int best = 0;
        for (int c = 0; c < 16; ++c) {
            float d = delta_e76(p, colors[c]);
            target.distance[i][c] = d;
            if (d < target.distance[i][best]) {
                best = c;
            }
        }
        target.nearest[i] = static_cast<std::uint8_t>(best);
    }
    return target;
}

}  // namespace zarnit
