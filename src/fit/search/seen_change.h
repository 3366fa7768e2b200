#pragma once

#include <array>
#include <cmath>

namespace zarnit {

/// Linear light, or a difference as the eye sees it, in three channels.
using vec3 = std::array<float, 3>;
using mat3 = std::array<float, 9>;  ///< row major

inline vec3 operator+(const vec3& x, const vec3& y) {
    return {x[0] + y[0], x[1] + y[1], x[2] + y[2]};
}
inline vec3 operator-(const vec3& x, const vec3& y) {
    return {x[0] - y[0], x[1] - y[1], x[2] - y[2]};
}
inline vec3 operator*(float k, const vec3& v) {
    return {k * v[0], k * v[1], k * v[2]};
}
inline float length(const vec3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

inline vec3 times(const mat3& m, const vec3& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

/// How a small change of linear light near `light` shows: the matrix turns it into CIELAB's
/// lightness, chroma and hue, each divided by the weight CIEDE2000 gives it there, so that
/// the length of the result is the colour difference.
mat3 seen_change(const vec3& light);

}  // namespace zarnit
