#include "color/lab_color.h"

#include <cmath>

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

double lab_f(double t) {
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double degrees(double radians) {
    double d = radians * 180.0 / pi;
    return d < 0 ? d + 360.0 : d;
}

double radians(double deg) {
    return deg * pi / 180.0;
}

double lab_f_inverse(double f) {
    constexpr double epsilon = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    double cube = f * f * f;
    return cube > epsilon ? cube : (116.0 * f - 16.0) / kappa;
}

lab linear_values_to_lab(double r, double g, double b) {
    // sRGB primaries to XYZ, normalised by the D65 white point.
    double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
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
    if (c1p * c2p != 0.0) {
        dh = h2 - h1;
        if (dh > 180.0) {
            dh -= 360.0;
        } else if (dh < -180.0) {
            dh += 360.0;
        }
    }
    double d_big_h = 2.0 * std::sqrt(c1p * c2p) * std::sin(radians(dh / 2.0));

    double l_mean = (x.l + y.l) / 2.0;
    double cp_mean = (c1p + c2p) / 2.0;
    double h_mean = h1 + h2;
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
    double s_l = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    double s_c = 1.0 + 0.045 * cp_mean;
    double s_h = 1.0 + 0.015 * cp_mean * t;
    double r_t = -std::sin(radians(2.0 * d_theta)) * r_c;
    double tl = dl / s_l;
    double tc = dc / s_c;
    double th = d_big_h / s_h;
    return std::sqrt(tl * tl + tc * tc + th * th + r_t * tc * th);
}

const std::array<lab, 16>& palette_lab() {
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
