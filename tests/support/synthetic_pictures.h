#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture/rgb_image.h"

namespace zarnit::testing_support {

/// Uniform random colours, the same for the same seed.
rgb_image noise_picture(int width, int height, std::uint32_t seed);
/// Hue across, brightness down: every region needs colours the palette lacks.
rgb_image gradient_picture(int width, int height);
/// A landscape-like scene: sky gradient, sun, textured hills, soft-edged shapes, shading.
rgb_image photo_like_picture(int width, int height, std::uint32_t seed);

/// The generated pictures by name, for tables of cases.
struct named_picture {
    std::string name;
    rgb_image picture;
};
std::vector<named_picture> synthetic_pictures();

}  // namespace zarnit::testing_support
