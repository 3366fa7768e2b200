/*
 * Averages two colours channel by channel in linear light: sRGB values are looked up in a
 * 256-entry table, averaged, and carried back through the inverse curve, which is computed on each
 * call.
 */
#include "color/light_mix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zarnit {

namespace {

// The sRGB transfer function, tabulated once for the 256 channel values.
const std::array<double, 256>& linear_table() {
    // Built on the first call, and only once even when several threads make that call together.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (int i = 0; i < 256; ++i) {
            double v = i / 255.0;
            values[i] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

}  // namespace

double srgb_to_linear(int channel) {
    return linear_table()[std::clamp(channel, 0, 255)];
}

std::uint8_t linear_to_srgb(double light) {
    light = std::clamp(light, 0.0, 1.0);
    double v = light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1.0 / 2.4) - 0.055;
    return static_cast<std::uint8_t>(std::lround(v * 255.0));
}

rgb mix_in_linear_light(rgb first, rgb second) {
    auto mix = [](int a, int b) {
        // Black and white: (0 + 1) / 2 = 0.5 becomes about 0.7354 on the curve, and 0.7354 * 255 =
        // 187.5 rounds to 188.
        return linear_to_srgb((srgb_to_linear(a) + srgb_to_linear(b)) / 2.0);
    };
    return {mix(first.r, second.r), mix(first.g, second.g), mix(first.b, second.b)};
}

}  // namespace zarnit
