/*
 * Computes test pictures from formulas and seeded random numbers, so no image files are needed.
 * The painters start from a blank image and set its pixels; the gradient gets its colours from
 * hsv, and the photo-like scene blends layers using smooth_step masks and value_noise.
 * synthetic_pictures bundles them under names with fixed sizes and seeds.
 */
#include "support/synthetic_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace zarnit::testing_support {
namespace {

// Clamps before the cast, since 300 would otherwise wrap to 44 instead of giving 255.
std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Hue is in turns and must not be negative; 1.0 wraps to 0. Saturation and value run from 0 to 1.
// For h = 0.5, s = v = 1, the sector is 3 with f = 0, so p = 0 and q = 1 give cyan.
rgb hsv(double h, double s, double v) {
    h = std::fmod(h, 1.0) * 6.0;
    int i = static_cast<int>(h);
    double f = h - i;
    double p = v * (1 - s);
    double q = v * (1 - s * f);
    double t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (i % 6) {
        case 1: r = q; g = v; b = p; break;
        case 2: r = p; g = v; b = t; break;
        case 3: r = p; g = q; b = v; break;
        case 4: r = t; g = p; b = v; break;
        case 5: r = v; g = p; b = q; break;
        default: break;
    }
    return rgb{channel(r * 255), channel(g * 255), channel(b * 255)};
}

rgb_image blank(int width, int height) {
    return rgb_image{width, height, std::vector<rgb>(static_cast<std::size_t>(width) * height)};
}

// Also works with the edges reversed, giving a falling step: for edges 0.01 and 0.0, x = 0 gives 1
// and x = 0.01 gives 0. The scene's masks rely on this. The edges must differ.
double smooth_step(double edge0, double edge1, double x) {
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Value noise on a coarse lattice, smoothly interpolated: a cheap texture.
struct value_noise {
    std::vector<double> lattice;
    int size = 64;
    explicit value_noise(std::uint32_t seed) : lattice(64 * 64) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (double& v : lattice) {
            v = unit(random);
        }
    }
    double at(double x, double y) const {
        // floor, unlike a plain cast, keeps the fraction between 0 and 1 for negative coordinates
        // too.
        int x0 = static_cast<int>(std::floor(x));
        int y0 = static_cast<int>(std::floor(y));
        double fx = smooth_step(0, 1, x - x0);
        double fy = smooth_step(0, 1, y - y0);
        // The mask wraps indices around the 64 by 64 lattice, so the texture repeats after 64
        // cells and index 64 reads cell 0.
        auto v = [&](int i, int j) { return lattice[((j & 63) * 64) + (i & 63)]; };
        double top = v(x0, y0) * (1 - fx) + v(x0 + 1, y0) * fx;
        double bottom = v(x0, y0 + 1) * (1 - fx) + v(x0 + 1, y0 + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }
};

}  // namespace

rgb_image noise_picture(int width, int height, std::uint32_t seed) {
    rgb_image picture = blank(width, height);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (rgb& p : picture.pixels) {
        // Braces fix the evaluation order, so the draws go to red, green, blue in turn. How the
        // distribution maps them depends on the standard library.
        p = rgb{static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                static_cast<std::uint8_t>(byte(random))};
    }
    return picture;
}

rgb_image gradient_picture(int width, int height) {
    rgb_image picture = blank(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Falls from 1 in the top row to 1 / height in the bottom one, so rows get darker and
            // greyer downwards while the hue makes one turn from left to right.
            double v = 1.0 - static_cast<double>(y) / height;
            picture.set(x, y, hsv(static_cast<double>(x) / width, 0.3 + 0.7 * v, 0.15 + 0.85 * v));
        }
    }
    return picture;
}

// Layers are painted back to front for each pixel, so their order decides what covers what: sky,
// sun, ground, house, roof, lake. Positions are mostly fractions of the picture size, so the scene
// scales with it. The seed changes the noise and shifts the hills.
rgb_image photo_like_picture(int width, int height, std::uint32_t seed) {
    rgb_image picture = blank(width, height);
    value_noise noise(seed);
    double sun_x = 0.7 * width;
    double sun_y = 0.25 * height;
    double sun_r = 0.08 * std::min(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double u = static_cast<double>(x) / width;
            double v = static_cast<double>(y) / height;
            // Sky: deep blue at the top to a warm haze at the horizon.
            double r = 40 + 190 * v;
            double g = 70 + 130 * v;
            double b = 160 + 60 * v;
            // Full strength up to 0.9 radii, gone at 1.6. The glow is added rather than blended,
            // so sums may pass 255 until a later layer or channel() brings them down.
            double sun = 1.0 - smooth_step(sun_r * 0.9, sun_r * 1.6, std::hypot(x - sun_x, y - sun_y));
            r += sun * 255;
            g += sun * 220;
            b += sun * 120;
            // Height of the skyline as a fraction from the top, between 0.47 and 0.68. The fixed
            // second noise coordinate makes it depend on the column alone.
            double hill = 0.55 + 0.08 * std::sin(u * 7.0 + seed) + 0.05 * noise.at(u * 6, 3.0);
            double ground = smooth_step(hill - 0.004, hill + 0.004, v);
            // The weights add up to 1, so the mix of coarse and fine noise stays between 0 and 1.
            double texture = noise.at(x * 0.15, y * 0.15) * 0.6 + noise.at(x * 0.6, y * 0.6) * 0.4;
            double shade = 0.5 + 0.5 * (1 - v);
            double gr = (50 + 60 * texture) * shade;
            double gg = (90 + 90 * texture) * shade;
            double gb = (30 + 30 * texture) * shade;
            r = r * (1 - ground) + gr * ground;
            g = g * (1 - ground) + gg * ground;
            b = b * (1 - ground) + gb * ground;
            // A red-roofed house and a lake, edges softened as a camera would.
            double house = smooth_step(0.01, 0.0, std::fabs(u - 0.3) - 0.08) *
                           smooth_step(0.01, 0.0, std::fabs(v - 0.62) - 0.06);
            double roof = smooth_step(0.01, 0.0, std::fabs(u - 0.3) + (v - 0.5) * 1.2 - 0.08) *
                          smooth_step(0.005, 0.0, std::fabs(v - 0.52) - 0.04);
            r = r * (1 - house) + 200 * house;
            g = g * (1 - house) + 190 * house;
            b = b * (1 - house) + 170 * house;
            r = r * (1 - roof) + 170 * roof;
            g = g * (1 - roof) + 50 * roof;
            b = b * (1 - roof) + 40 * roof;
            // Halving the horizontal distance makes an ellipse with half-axes 0.14 of the width
            // and 0.07 of the height, plus a thin soft edge.
            double lake = smooth_step(0.01, 0.0, std::hypot((u - 0.72) / 2.0, v - 0.82) - 0.07);
            // Brightness swings between 0.6 and 1.0 from row to row; the noise shifts the phase so
            // that the waves are not straight lines.
            double ripple = 0.8 + 0.2 * std::sin(y * 1.3 + noise.at(x * 0.1, y * 0.3) * 6);
            r = r * (1 - lake) + 60 * ripple * lake;
            g = g * (1 - lake) + 110 * ripple * lake;
            b = b * (1 - lake) + 170 * ripple * lake;
            picture.set(x, y, rgb{channel(r), channel(g), channel(b)});
        }
    }
    return picture;
}

std::vector<named_picture> synthetic_pictures() {
    return {
        {"Noise", noise_picture(331, 207, 7)},
        {"Gradient", gradient_picture(400, 250)},
        {"PhotoLike", photo_like_picture(480, 360, 3)},
        {"PhotoLikePortrait", photo_like_picture(300, 420, 11)},
    };
}

}  // namespace zarnit::testing_support
