#pragma once

#include <array>
#include <cmath>

#include "picture/rgb_image.h"

namespace zarnit {

/// A colour in CIELAB (D65 white), the space in which zarnit-fit compares colours.
struct lab {
    float l = 0;
    float a = 0;
    float b = 0;
};

/// A colour in linear light (sRGB primaries, 0-1 per channel), where the light of
/// neighbouring pixels adds up as the eye mixes it.
struct linear_rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

/// The CIELAB value of an sRGB pixel.
lab rgb_to_lab(rgb pixel);

/// The linear light of a CIELAB colour; values outside 0-1 stay as they are.
linear_rgb lab_to_linear(lab color);

/// The CIELAB value of linear light, each channel clamped to 0-1.
lab linear_to_lab(linear_rgb light);

/// Euclidean distance in CIELAB (CIE76 delta E).
inline float delta_e76(lab x, lab y) {
    float dl = x.l - y.l;
    float da = x.a - y.a;
    float db = x.b - y.b;
    return std::sqrt(dl * dl + da * da + db * db);
}

/// The CIEDE2000 colour difference of two colours.
double ciede2000(lab x, lab y);

/// CIEDE2000 in single precision with fewer calls of the trigonometric functions: the
/// same formula for the inner loops of the fit, within about 1e-3 of ciede2000().
float ciede2000_float(lab x, lab y);

/// The CIELAB values of the 16 palette colours, by colour index.
const std::array<lab, 16>& palette_lab();

}  // namespace zarnit
