#include "fit/search/seen_errors.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zarnit {
namespace {

// Four pixels of a row at once; the compiler maps this onto the machine's vector registers.
using lanes = float __attribute__((vector_size(16)));

lanes load(const float* at) {
    lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

lanes square_root(lanes v) {
#if defined(__SSE__)
    return reinterpret_cast<lanes>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    return lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

float sum_of(lanes v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

}  // namespace

seen_errors::seen_errors(int width, int height, const blur_weights& across,
                         const blur_weights& down)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height),
      across_(across),
      down_(down),
      seen_(16 * 3 * pixels_),
      error_x_(pixels_),
      error_y_(pixels_),
      error_z_(pixels_),
      error_size_(pixels_) {}

void seen_errors::measure(std::size_t i, const mat3& change, const vec3& difference,
                          const std::array<vec3, 16>& light, std::uint16_t colors) {
    for (int c = 0; c < 16; ++c) {
        if (!(colors & (1u << c))) {
            continue;
        }
        vec3 v = times(change, light[c]);
        for (int channel = 0; channel < 3; ++channel) {
            seen(c, channel)[i] = v[channel];
        }
    }
    vec3 error = times(change, difference);
    error_x_[i] = error[0];
    error_y_[i] = error[1];
    error_z_[i] = error[2];
    error_size_[i] = length(error);
}

float seen_errors::window_gain(int x, int y, int current, int color) const {
    float gain = 0;
    for_window(x, y, [&](std::size_t p, float weight) {
        gain += error_size_[p] - length(moved_error(p, weight, current, color));
    });
    return gain;
}

std::array<float, 4> seen_errors::gains(int x, int y, int current, const std::array<int, 4>& tried,
                                        int count) const {
    std::array<float, 4> out{};
    bool inside =
        x >= blur_reach && x + blur_reach < width_ && y >= blur_reach && y + blur_reach < height_;
    if (!inside) {
        for (int k = 0; k < count; ++k) {
            out[k] = window_gain(x, y, current, tried[k]);
        }
        return out;
    }
    // Away from the edges each row of the window is four pixels side by side and one more.
    static_assert(blur_span == 5);
    std::array<lanes, 4> sums{};
    std::array<float, 4> lasts{};
    const lanes across{across_[0], across_[1], across_[2], across_[3]};
    for (int dy = 0; dy < blur_span; ++dy) {
        std::size_t p = static_cast<std::size_t>(y - blur_reach + dy) * width_ + (x - blur_reach);
        lanes weight = across * down_[dy];
        float last_weight = across_[4] * down_[dy];
        std::size_t q = p + 4;
        lanes ex = load(&error_x_[p]);
        lanes ey = load(&error_y_[p]);
        lanes ez = load(&error_z_[p]);
        lanes size = load(&error_size_[p]);
        lanes fx = load(seen(current, 0) + p);
        lanes fy = load(seen(current, 1) + p);
        lanes fz = load(seen(current, 2) + p);
        for (int k = 0; k < count; ++k) {
            int c = tried[k];
            lanes mx = ex + weight * (load(seen(c, 0) + p) - fx);
            lanes my = ey + weight * (load(seen(c, 1) + p) - fy);
            lanes mz = ez + weight * (load(seen(c, 2) + p) - fz);
            sums[k] += size - square_root(mx * mx + my * my + mz * mz);
            lasts[k] += error_size_[q] - length(moved_error(q, last_weight, current, c));
        }
    }
    for (int k = 0; k < count; ++k) {
        out[k] = sum_of(sums[k]) + lasts[k];
    }
    return out;
}

}  // namespace zarnit
