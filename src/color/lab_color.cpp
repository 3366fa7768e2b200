/*
 * Converts colours between sRGB, linear light and CIE Lab, and measures by CIEDE2000 how different
 * two Lab colours look. Table lookup and double arithmetic serve sRGB pixels, while float light
 * goes through a fast cube root. The difference exists in double and in float, with hues in
 * degrees in the first and radians in the second, so a change to the formula belongs in both. The
 * two tables are built on first use and only read afterwards.
 */
#include "color/lab_color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "color/palette.h"

namespace zarnit {
namespace {

constexpr double pi = 3.14159265358979323846;

// sRGB channel (0-255) to linear light (0-1), tabulated once: 256 entries.
const std::array<float, 256>& linear_table() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i) {
            double c = i / 255.0;
            values[i] =
                static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return values;
    }();
    return table;
}

// The cube root is replaced by a straight line near black, where its slope would grow without
// limit. Both parts meet at epsilon, where each gives 24/116, and t = 0 gives 16/116, which makes
// the lightness of black 0.
double lab_f(double t) {
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

// Wraps the negative half of atan2's range, so hues run from 0 to 360: -90 becomes 270.
double degrees(double radians) {
    double d = radians * 180.0 / pi;
    return d < 0 ? d + 360.0 : d;
}

double radians(double deg) {
    return deg * pi / 180.0;
}

// Testing the cube against epsilon picks the same part as `lab_f` did. Negative f has a negative
// cube and so takes the straight line.
double lab_f_inverse(double f) {
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    double cube = f * f * f;
    return cube > epsilon ? cube : (116.0 * f - 16.0) / kappa;
}

lab linear_values_to_lab(double r, double g, double b) {
    // sRGB primaries to XYZ, normalised by the D65 white point.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    // The weights of y already add up to 1, so it needs no division; white (1, 1, 1) gives x, y
    // and z of about 1 and thus L 100, a 0, b 0.
    double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    double fx = lab_f(x);
    double fy = lab_f(y);
    double fz = lab_f(z);
    return lab{static_cast<float>(116.0 * fy - 16.0), static_cast<float>(500.0 * (fx - fy)),
               static_cast<float>(200.0 * (fy - fz))};
}

}  // namespace

lab rgb_to_lab(rgb pixel) {
    const auto& linear = linear_table();
    return linear_values_to_lab(linear[pixel.r], linear[pixel.g], linear[pixel.b]);
}

namespace {

// The cube root from a first guess in the float's bits and two of Newton's steps, for
// 0 < t <= 1: within a few units in the last place.
float fast_cbrt(float t) {
    std::uint32_t bits;
    std::memcpy(&bits, &t, sizeof bits);
    // Dividing the bits by three divides the exponent by three, and the constant restores the
    // share of the exponent bias lost with it. For t = 1 the guess is about 0.981, and the first
    // step below brings it to about 1.0004.
    bits = bits / 3 + 709921077u;
    float r;
    std::memcpy(&r, &bits, sizeof r);
    r = r - (r * r * r - t) / (3 * r * r);
    r = r - (r * r * r - t) / (3 * r * r);
    return r - (r * r * r - t) / (3 * r * r);
}

// atan2 from a polynomial on 0-1 (error below 1e-5 radians) and the octant.
float fast_atan2(float y, float x) {
    constexpr float pi_f = 3.14159265f;
    float ax = std::fabs(x);
    float ay = std::fabs(y);
    // Keeps the ratio within 0-1, where the polynomial holds. The caller must keep out x = y = 0,
    // which would divide zero by zero.
    float a = std::min(ax, ay) / std::max(ax, ay);
    float s = a * a;
    float r = ((((-0.0117212f * s + 0.05265332f) * s - 0.11643287f) * s + 0.19354346f) * s -
               0.33262347f) *
                  s +
              0.99997726f;
    r *= a;
    // Undoes the folding in order: the swap of the axes, then the sign of x, then that of y. For y
    // = 2, x = -1 the ratio 0.5 gives 0.464, then 1.107, then 2.034.
    if (ay > ax) {
        r = pi_f / 2 - r;
    }
    if (x < 0) {
        r = pi_f - r;
    }
    return y < 0 ? -r : r;
}

}  // namespace

lab linear_to_lab(linear_rgb light) {
    // Light from `lab_to_linear` can lie outside 0-1, while `fast_cbrt` is meant for values up to
    // 1. Zero takes the straight part below and never reaches it.
    float r = std::clamp(light.r, 0.0f, 1.0f);
    float g = std::clamp(light.g, 0.0f, 1.0f);
    float b = std::clamp(light.b, 0.0f, 1.0f);
    auto f = [](float t) {
        constexpr float epsilon = 216.0f / 24389.0f;
        constexpr float kappa = 24389.0f / 27.0f;
        return t > epsilon ? fast_cbrt(t) : (kappa * t + 16.0f) / 116.0f;
    };
    float fx = f((0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f);
    float fy = f(0.2126729f * r + 0.7151522f * g + 0.0721750f * b);
    float fz = f((0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f);
    return lab{116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Runs the Lab formulas backwards. The result is not clamped: a Lab colour that sRGB cannot show
// gives channels below 0 or above 1.
linear_rgb lab_to_linear(lab color) {
    double fy = (color.l + 16.0) / 116.0;
    double fx = fy + color.a / 500.0;
    double fz = fy - color.b / 200.0;
    double x = lab_f_inverse(fx) * 0.95047;
    double y = lab_f_inverse(fy);
    double z = lab_f_inverse(fz) * 1.08883;
    // XYZ to linear sRGB.
    return linear_rgb{static_cast<float>(3.2404542 * x - 1.5371385 * y - 0.4985314 * z),
                      static_cast<float>(-0.9692660 * x + 1.8760108 * y + 0.0415560 * z),
                      static_cast<float>(0.0556434 * x - 0.2040259 * y + 1.0572252 * z)};
}

double ciede2000(lab x, lab y) {
    double c1 = std::hypot(x.a, x.b);
    double c2 = std::hypot(y.a, y.b);
    double c_mean = (c1 + c2) / 2.0;
    double c7 = std::pow(c_mean, 7.0);
    // Stretches the a axis for weak colours: g is 0.5 at chroma 0, about 0.146 at 25 and close to
    // 0 for strong colours.
    double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
    double a1 = (1.0 + g) * x.a;
    double a2 = (1.0 + g) * y.a;
    double c1p = std::hypot(a1, static_cast<double>(x.b));
    double c2p = std::hypot(a2, static_cast<double>(y.b));
    double h1 = (a1 == 0 && x.b == 0) ? 0.0 : degrees(std::atan2(x.b, a1));
    double h2 = (a2 == 0 && y.b == 0) ? 0.0 : degrees(std::atan2(y.b, a2));

    double dl = y.l - x.l;
    double dc = c2p - c1p;
    double dh = 0.0;
    // A grey has no hue, so against a grey the hue difference stays 0. Otherwise the shorter way
    // round is taken: from 350 to 30 the raw -320 becomes 40.
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0) {
            dh -= 360.0;
        } else if (dh < -180.0) {
            dh += 360.0;
        }
    }
    // Turns the angle into a distance on the scale of chroma, so that the same angle counts for
    // less between weak colours.
    double d_big_h = 2.0 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2.0));

    double l_mean = (x.l + y.l) / 2.0;
    double cp_mean = (c1p + c2p) / 2.0;
    double h_mean = h1 + h2;
    // With a grey, whose hue is set to 0, the sum is already the other colour's hue. Hues more
    // than 180 apart are averaged across 0: 350 and 30 give (380 - 360) / 2 = 10, not 190.
    if (c1p * c2p != 0.0) {
        if (std::fabs(h1 - h2) <= 180.0) {
            h_mean = (h1 + h2) / 2.0;
        } else {
            h_mean = (h1 + h2 < 360.0) ? (h1 + h2 + 360.0) / 2.0 : (h1 + h2 - 360.0) / 2.0;
        }
    }
    double t = 1.0 - 0.17 * std::cos(radians(h_mean - 30.0)) +
               0.24 * std::cos(radians(2 * h_mean)) + 0.32 * std::cos(radians(3 * h_mean + 6.0)) -
               0.20 * std::cos(radians(4 * h_mean - 63.0));
    double d_theta = 30.0 * std::exp(-std::pow((h_mean - 275.0) / 25.0, 2.0));
    double cp7 = std::pow(cp_mean, 7.0);
    double r_c = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    double l50 = (l_mean - 50.0) * (l_mean - 50.0);
    // Lightness differences count most around L 50, where s_l is 1; at a mean of 100 it is about
    // 1.75.
    double s_l = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    double s_c = 1.0 + 0.045 * cp_mean;
    double s_h = 1.0 + 0.015 * cp_mean * t;
    // Couples chroma and hue differences around blue (hue 275). Its size stays below 2 * sin(60
    // degrees), about 1.73; being under 2, it cannot make the sum under the root negative,
    // rounding aside.
    double r_t = -std::sin(radians(2.0 * d_theta)) * r_c;
    double tl = dl / s_l;
    double tc = dc / s_c;
    double th = d_big_h / s_h;
    return std::sqrt(tl * tl + tc * tc + th * th + r_t * tc * th);
}

const std::array<lab, 16>& palette_lab() {
    // Entry i belongs to `palette[i]`, so an index found here is valid in the palette too.
    static const std::array<lab, 16> table = [] {
        std::array<lab, 16> values{};
        for (int i = 0; i < 16; ++i) {
            values[i] = rgb_to_lab(rgb_of_packed(palette[i]));
        }
        return values;
    }();
    return table;
}

}  // namespace zarnit

namespace zarnit {

// Follows the same steps as `ciede2000`, with hues in radians and the approximate arctangent, so
// results can differ slightly.
float ciede2000_float(lab x, lab y) {
    constexpr float pi_f = 3.14159265f;
    constexpr float to_radians = pi_f / 180.0f;
    constexpr float twenty_five_7 = 6103515625.0f;  // 25^7
    auto seventh = [](float v) {
        float v2 = v * v;
        return v2 * v2 * v2 * v;
    };
    float c_mean = (std::sqrt(x.a * x.a + x.b * x.b) + std::sqrt(y.a * y.a + y.b * y.b)) / 2;
    float c7 = seventh(c_mean);
    float g = 0.5f * (1 - std::sqrt(c7 / (c7 + twenty_five_7)));
    float a1 = (1 + g) * x.a;
    float a2 = (1 + g) * y.a;
    float c1p = std::sqrt(a1 * a1 + x.b * x.b);
    float c2p = std::sqrt(a2 * a2 + y.b * y.b);
    // Hue angles in radians, 0 to 2 pi.
    auto hue = [&](float b, float a) {
        // Needed before `fast_atan2`, which would return NaN for a grey and spoil the whole
        // difference.
        if (a == 0 && b == 0) {
            return 0.0f;
        }
        float h = fast_atan2(b, a);
        return h < 0 ? h + 2 * pi_f : h;
    };
    float h1 = hue(x.b, a1);
    float h2 = hue(y.b, a2);
    float dl = y.l - x.l;
    float dc = c2p - c1p;
    float dh = 0;
    float h_mean = h1 + h2;
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > pi_f) {
            dh -= 2 * pi_f;
        } else if (dh < -pi_f) {
            dh += 2 * pi_f;
        }
        if (std::fabs(h1 - h2) <= pi_f) {
            h_mean = (h1 + h2) / 2;
        } else {
            h_mean = (h1 + h2 < 2 * pi_f) ? (h1 + h2 + 2 * pi_f) / 2 : (h1 + h2 - 2 * pi_f) / 2;
        }
    }
    float d_big_h = 2 * std::sqrt(c1p * c2p) * std::sin(dh / 2);
    // cos and sin of h_mean's multiples from one pair.
    float c1 = std::cos(h_mean);
    float s1 = std::sin(h_mean);
    // Double-angle and addition formulas: c2 and s2 belong to twice the mean hue, c3 and s3 to
    // three times, c4 and s4 to four times.
    float c2 = 2 * c1 * c1 - 1;
    float s2 = 2 * s1 * c1;
    float c3 = c2 * c1 - s2 * s1;
    float s3 = s2 * c1 + c2 * s1;
    float c4 = 2 * c2 * c2 - 1;
    float s4 = 2 * s2 * c2;
    auto cos_shifted = [&](float c, float s, float degrees) {  // cos(angle - degrees)
        return c * std::cos(degrees * to_radians) + s * std::sin(degrees * to_radians);
    };
    // The -6 gives cos(3h + 6 degrees), because `cos_shifted` subtracts its angle.
    float t = 1 - 0.17f * cos_shifted(c1, s1, 30) + 0.24f * c2 + 0.32f * cos_shifted(c3, s3, -6) -
              0.20f * cos_shifted(c4, s4, 63);
    float h_degrees = h_mean / to_radians;
    float from_blue = (h_degrees - 275) / 25;
    // Beyond four widths from blue the rotation is below 1e-5 degrees.
    float d_theta = std::fabs(from_blue) < 4 ? 30 * std::exp(-from_blue * from_blue) : 0.0f;
    float l_mean = (x.l + y.l) / 2;
    float cp_mean = (c1p + c2p) / 2;
    float cp7 = seventh(cp_mean);
    float r_c = 2 * std::sqrt(cp7 / (cp7 + twenty_five_7));
    float l50 = (l_mean - 50) * (l_mean - 50);
    float s_l = 1 + 0.015f * l50 / std::sqrt(20 + l50);
    float s_c = 1 + 0.045f * cp_mean;
    float s_h = 1 + 0.015f * cp_mean * t;
    float r_t = d_theta > 0 ? -std::sin(2 * d_theta * to_radians) * r_c : 0.0f;
    float tl = dl / s_l;
    float tc = dc / s_c;
    float th = d_big_h / s_h;
    return std::sqrt(tl * tl + tc * tc + th * th + r_t * tc * th);
}

}  // namespace zarnit
