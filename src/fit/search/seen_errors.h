#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fit/search/seen_change.h"

namespace zarnit {

/// The blur reaches this many logical pixels each way; beyond, a Gaussian of sigma one
/// screen pixel weighs little, and the search costs the square of the reach.
constexpr int blur_reach = 2;
constexpr int blur_span = 2 * blur_reach + 1;
using blur_weights = std::array<float, blur_span>;

/// How a palette colour's light as seen at a pixel is had.
enum class seen_light_storage {
    kept,        ///< kept for every colour: 192 bytes a pixel, the fastest trials
    worked_out,  ///< worked out from the pixel's linearisation (36 bytes) when a trial asks
};

/// The blurred picture's error at every pixel as the eye sees it, and every palette colour's
/// light as seen there, through the linearisation made at that pixel. Both storages give
/// the same values. Each value is kept in a plane of its own, so that neighbouring pixels'
/// values lie side by side.
class seen_errors {
public:
    /// `light` is every palette colour's linear light.
    seen_errors(int width, int height, const blur_weights& across, const blur_weights& down,
                const std::array<vec3, 16>& light, seen_light_storage storage);

    /// Linearises pixel `i` afresh: `change` turns light into what is seen there,
    /// `difference` is the blurred picture's light less the blurred target's. Only the
    /// colours of `colors` (a bit per colour) are seen there afterwards.
    void measure(std::size_t i, const mat3& change, const vec3& difference, std::uint16_t colors);

    /// What turning pixel (x, y) from `current` into each of `tried[0..count)` gains:
    /// the total error in its window before, less after (the errors weighed by the blur).
    std::array<float, 4> gains(int x, int y, int current, const std::array<int, 4>& tried,
                               int count) const;

    /// What swapping the colours of two neighbouring pixels gains: (x, y) turns from `a`
    /// into `b`, (x2, y2) from `b` into `a`. The pair keeps its colours between them, so
    /// that a pattern can become more even where no single change helps.
    float swap_gain(int x, int y, int x2, int y2, int a, int b) const;

    /// Turns pixel (x, y) from colour `from` into `to`; calls `moved(p, weight)` for every
    /// pixel of its window, with the blur's weight there.
    template <typename Moved>
    void move(int x, int y, int from, int to, Moved moved) {
        move_errors(x, y, from, to);
        for_window(x, y, moved);
    }

private:
    /// The plane of the linearisation's entry `entry` (row major), when worked out.
    const float* change(int entry) const {
        return change_.data() + static_cast<std::size_t>(entry) * pixels_;
    }
    /// The plane of a colour's light as seen in one channel, when kept.
    const float* kept(int color, int channel) const {
        return seen_.get() + (static_cast<std::size_t>(color) * 3 + channel) * pixels_;
    }
    /// Colour `color`'s light as seen at pixel p: the linearisation times the light, in
    /// the order of `times`.
    [[gnu::always_inline]] vec3 seen(std::size_t p, int color) const {
        if (storage_ == seen_light_storage::kept) {
            return {kept(color, 0)[p], kept(color, 1)[p], kept(color, 2)[p]};
        }
        const vec3& l = light_[color];
        return {change(0)[p] * l[0] + change(1)[p] * l[1] + change(2)[p] * l[2],
                change(3)[p] * l[0] + change(4)[p] * l[1] + change(5)[p] * l[2],
                change(6)[p] * l[0] + change(7)[p] * l[1] + change(8)[p] * l[2]};
    }
    /// Pixel p's error once a pixel whose blur weighs `weight` there turns from `from` into
    /// `to`.
    [[gnu::always_inline]] vec3 moved_error(std::size_t p, float weight, int from, int to) const {
        vec3 seen_to = seen(p, to);
        vec3 seen_from = seen(p, from);
        return {error_x_[p] + weight * (seen_to[0] - seen_from[0]),
                error_y_[p] + weight * (seen_to[1] - seen_from[1]),
                error_z_[p] + weight * (seen_to[2] - seen_from[2])};
    }
    /// The errors of pixel (x, y)'s window once it turns from `from` into `to`.
    void move_errors(int x, int y, int from, int to);
    template <seen_light_storage storage>
    void move_inside_errors(int x, int y, int from, int to);
    float window_gain(int x, int y, int current, int color) const;
    template <seen_light_storage storage, int down>
    float inside_swap_gain(int x, int y, int a, int b) const;
    template <seen_light_storage storage>
    std::array<float, 4> inside_gains(int x, int y, int current, const std::array<int, 4>& tried,
                                      int count) const;
    template <seen_light_storage storage, int count>
    std::array<float, 4> inside_gains(int x, int y, int current,
                                      const std::array<int, 4>& tried) const;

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
    std::array<vec3, 16> light_;
    std::array<std::array<float, 16>, 3> light_by_channel_{};  ///< the same, a channel a row
    seen_light_storage storage_;
    /// kept: 16 colours x 3 channels planes, zeroed on all threads (12 MB for a 320 x 200
    /// interlaced picture)
    std::unique_ptr<float[]> seen_;
    std::vector<float> change_;  ///< worked out: the linearisation's nine entries, a plane each
    std::vector<float> error_x_;
    std::vector<float> error_y_;
    std::vector<float> error_z_;
    std::vector<float> error_size_;
    /// For a swap with the right (0) or lower (1) neighbour: over the window both pixels'
    /// blur reaches, from the pixel's window's top left, the first pixel's weight less the
    /// second's.
    std::array<std::array<std::array<float, blur_span + 1>, blur_span + 1>, 2> swap_weights_{};
};

}  // namespace zarnit
