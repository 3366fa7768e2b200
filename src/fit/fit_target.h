#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "fit/lab_color.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// The scaled source on the logical pixel grid, in CIELAB, with every pixel's distance to
/// each palette colour worked out once.
struct fit_target {
    int width = 0;
    int height = 0;
    std::vector<lab> pixels;
    std::vector<std::array<float, 16>> distance;  ///< CIE76 delta E to each palette colour
    std::vector<std::uint8_t> nearest;            ///< the nearest palette colour

    int index(int x, int y) const { return y * width + x; }
};

/// The target of a scaled picture.
fit_target make_target(const rgb_image& scaled);

}  // namespace zarnit
