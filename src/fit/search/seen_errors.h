#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fit/search/seen_change.h"

namespace zarnit {

/// The blur reaches this many logical pixels each way; beyond, a Gaussian of sigma one
/// screen pixel weighs little, and the search costs the square of the reach.
constexpr int blur_reach = 2;
constexpr int blur_span = 2 * blur_reach + 1;
using blur_weights = std::array<float, blur_span>;

/// The blurred picture's error at every pixel as the eye sees it, and every palette
/// colour's light as seen there, through the linearisation made at that pixel. Each value
/// is kept in a plane of its own, so that neighbouring pixels' values lie side by side.
class seen_errors {
public:
    seen_errors(int width, int height, const blur_weights& across, const blur_weights& down);

    /// Linearises pixel `i` afresh: `change` turns light into what is seen there,
    /// `difference` is the blurred picture's light less the blurred target's. Only the
    /// colours of `colors` (a bit per colour) are seen there afterwards.
    void measure(std::size_t i, const mat3& change, const vec3& difference,
                 const std::array<vec3, 16>& light, std::uint16_t colors);

    /// What turning pixel (x, y) from `current` into each of `tried[0..count)` gains:
    /// the total error in its window before, less after (the errors weighed by the blur).
    std::array<float, 4> gains(int x, int y, int current, const std::array<int, 4>& tried,
                               int count) const;

    /// Turns pixel (x, y) from colour `from` into `to`; calls `moved(p, weight)` for every
    /// pixel of its window, with the blur's weight there.
    template <typename Moved>
    void move(int x, int y, int from, int to, Moved moved) {
        for_window(x, y, [&](std::size_t p, float weight) {
            vec3 error = moved_error(p, weight, from, to);
            error_x_[p] = error[0];
            error_y_[p] = error[1];
            error_z_[p] = error[2];
            error_size_[p] = length(error);
            moved(p, weight);
        });
    }

private:
    const float* seen(int color, int channel) const {
        return seen_.data() + (static_cast<std::size_t>(color) * 3 + channel) * pixels_;
    }
    float* seen(int color, int channel) {
        return seen_.data() + (static_cast<std::size_t>(color) * 3 + channel) * pixels_;
    }
    /// Pixel p's error once a pixel whose blur weighs `weight` there turns from `from` into
    /// `to`.
    vec3 moved_error(std::size_t p, float weight, int from, int to) const {
        return {error_x_[p] + weight * (seen(to, 0)[p] - seen(from, 0)[p]),
                error_y_[p] + weight * (seen(to, 1)[p] - seen(from, 1)[p]),
                error_z_[p] + weight * (seen(to, 2)[p] - seen(from, 2)[p])};
    }
    float window_gain(int x, int y, int current, int color) const;

    template <typename Visit>
    void for_window(int x, int y, Visit visit) const {
        for (int dy = -blur_reach; dy <= blur_reach; ++dy) {
            int py = y + dy;
            if (py < 0 || py >= height_) {
                continue;
            }
            for (int dx = -blur_reach; dx <= blur_reach; ++dx) {
                int px = x + dx;
                if (px >= 0 && px < width_) {
                    visit(static_cast<std::size_t>(py) * width_ + px,
                          across_[dx + blur_reach] * down_[dy + blur_reach]);
                }
            }
        }
    }

    int width_;
    int height_;
    std::size_t pixels_;
    blur_weights across_;
    blur_weights down_;
    std::vector<float> seen_;  ///< 16 colours x 3 channels planes
    std::vector<float> error_x_;
    std::vector<float> error_y_;
    std::vector<float> error_z_;
    std::vector<float> error_size_;
};

}  // namespace zarnit
