/*
 * Gives the local slope of perceived colour with respect to linear light at one point, as a matrix
 * a caller can multiply by any small light difference. The light goes to XYZ, then to CIELAB's f
 * values and their slopes, which yield a matrix of lightness, a and b rows. The a and b rows are
 * then rotated onto the hue direction of the point, and each row is divided by its CIEDE2000
 * weight.
 */
#include "fit/search/seen_change.h"

#include "color/lab_color.h"

namespace zarnit {

// CIELAB's slope by the chain rule through XYZ, then turned towards chroma and hue.
mat3 seen_change(const vec3& light) {
    // Linear sRGB to XYZ (normalised by the D65 white), then CIELAB's f and its slope.
    static constexpr mat3 to_xyz{0.4124564f / 0.95047f,
                                 0.3575761f / 0.95047f,
                                 0.1804375f / 0.95047f,
                                 0.2126729f,
                                 0.7151522f,
                                 0.0721750f,
                                 0.0193339f / 1.08883f,
                                 0.1191920f / 1.08883f,
                                 0.9503041f / 1.08883f};
    constexpr float epsilon = 216.0f / 24389.0f;
    constexpr float kappa = 24389.0f / 27.0f;
    vec3 xyz = times(to_xyz, light);
    vec3 f{};
    vec3 slope{};
    for (int i = 0; i < 3; ++i) {
        // The two branches meet at epsilon with the same slope, about 7.787. The straight one is
        // needed near black, where the cube root's slope grows without bound and would divide by
        // zero.
        if (xyz[i] > epsilon) {
            f[i] = std::cbrt(xyz[i]);
            slope[i] = 1 / (3 * f[i] * f[i]);
        } else {
            f[i] = (kappa * xyz[i] + 16) / 116;
            slope[i] = kappa / 116;
        }
    }
    lab here{116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
    mat3 m{};
    for (int channel = 0; channel < 3; ++channel) {
        float dfx = slope[0] * to_xyz[0 + channel];
        float dfy = slope[1] * to_xyz[3 + channel];
        float dfz = slope[2] * to_xyz[6 + channel];
        m[0 + channel] = 116 * dfy;
        m[3 + channel] = 500 * (dfx - dfy);
        m[6 + channel] = 200 * (dfy - dfz);
    }
    float chroma = std::hypot(here.a, here.b);
    // A near grey has no usable hue, so the a axis stands in for it and the division by a
    // vanishing chroma is avoided.
    float along_a = chroma > 1e-3f ? here.a / chroma : 1.0f;
    float along_b = chroma > 1e-3f ? here.b / chroma : 0.0f;
    // CIEDE2000's hue term from the cosine and sine of the hue, without trigonometry.
    float c1 = along_a;
    float s1 = along_b;
    // Double-angle and angle-sum formulas give the multiples. For a hue of 90 degrees, c1 = 0 and
    // s1 = 1 lead to c2 = -1, s3 = -1 and c4 = 1.
    float c2 = 2 * c1 * c1 - 1;
    float s2 = 2 * s1 * c1;
    float c3 = c2 * c1 - s2 * s1;
    float s3 = s2 * c1 + c2 * s1;
    float c4 = 2 * c2 * c2 - 1;
    float s4 = 2 * s2 * c2;
    auto shifted = [](float c, float s, float degrees) {  // cos(angle - degrees)
        constexpr float to_radians = 3.14159265f / 180;
        return c * std::cos(degrees * to_radians) + s * std::sin(degrees * to_radians);
    };
    float t = 1 - 0.17f * shifted(c1, s1, 30) + 0.24f * c2 + 0.32f * shifted(c3, s3, -6) -
              0.20f * shifted(c4, s4, 63);
    float from_mid = (here.l - 50) * (here.l - 50);
    float lightness_weight = 1 + 0.015f * from_mid / std::sqrt(20 + from_mid);
    float chroma_weight = 1 + 0.045f * chroma;
    float hue_weight = 1 + 0.015f * chroma * t;
    for (int channel = 0; channel < 3; ++channel) {
        // Both are read before rows 3 and 6 are overwritten, since each new row mixes the two old
        // ones.
        float da = m[3 + channel];
        float db = m[6 + channel];
        m[0 + channel] /= lightness_weight;
        m[3 + channel] = (along_a * da + along_b * db) / chroma_weight;
        m[6 + channel] = (-along_b * da + along_a * db) / hue_weight;
    }
    return m;
}

}  // namespace zarnit
