#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "fit/target/fit_target.h"

namespace zarnit {

/// The pixels that share one colour choice (a cell, a cell row, one frame of a cell), with
/// the mean colours of its quarters, which dithering can reach by mixing.
struct pixel_group {
    std::vector<int> pixels;  ///< indices into the target
    std::vector<lab> quarter_means;
    std::vector<int> quarter_sizes;
};

/// A rectangle of logical pixels.
struct pixel_rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The pixels of the rectangle for which `belongs` holds (all when it is empty).
pixel_group make_group(const fit_target& target, pixel_rect rect,
                       const std::function<bool(int x, int y)>& belongs = {});

/// As make_group, into `group`, whose memory it reuses.
void remake_group(pixel_group& group, const fit_target& target, pixel_rect rect,
                  const std::function<bool(int x, int y)>& belongs = {});

/// Up to four palette colours allowed together.
struct color_subset {
    std::array<std::uint8_t, 4> colors{};
    int count = 0;

    void add(int color) { colors[count++] = static_cast<std::uint8_t>(color); }
    bool contains(int color) const;
    std::uint16_t mask() const;
};

/// How a set of colours is judged: the distance of every pixel to its nearest member, plus
/// `mix_weight` times the distance of each quarter's mean to the mixes of two members, which
/// is what dithering shows from afar.
float subset_cost(const fit_target& target, const pixel_group& group, const color_subset& set,
                  float mix_weight);

/// The colours worth trying for a group: the most frequent nearest colours, then those
/// nearest to its mean; at most `limit`, never one of `excluded`.
std::vector<int> candidate_colors(const fit_target& target, const pixel_group& group, int limit,
                                  std::uint16_t excluded);

/// The best set made of `fixed` plus up to `extra` more colours taken from `candidates`.
struct subset_choice {
    color_subset set;
    float cost = 0;
};
subset_choice best_extension(const fit_target& target, const pixel_group& group,
                             const color_subset& fixed, int extra,
                             const std::vector<int>& candidates, float mix_weight);

namespace detail {
template <typename Visit>
void visit_picks(unsigned picked, int count, int extra, int from, Visit& visit) {
    if (extra == 0) {
        visit(picked);
        return;
    }
    for (int k = from; k + extra <= count; ++k) {
        visit_picks(picked | (1u << k), count, extra - 1, k + 1, visit);
    }
}
}  // namespace detail

/// Calls `visit` with every combination of min(extra, count) of the indices 0 to count - 1,
/// as a mask with bit k for index k, in the order of the indices: the order in which
/// `best_extension` and `extensions` take sets of candidates.
template <typename Visit>
void for_each_pick(int count, int extra, Visit visit) {
    detail::visit_picks(0u, count, std::min(extra, count), 0, visit);
}

/// `fixed` with the candidates of the bits of `picked` added, in the candidates' order.
color_subset extended(const color_subset& fixed, const std::vector<int>& candidates,
                      unsigned picked);

/// The cost that `subset_cost` gives each set of `fixed` plus min(extra, candidates) of the
/// candidates, by which candidates it holds: `costs[picked]` for the set `extended(fixed,
/// candidates, picked)`, other entries left unspecified. Sets that share colours share the
/// work.
void extension_costs(const fit_target& target, const pixel_group& group, const color_subset& fixed,
                     int extra, const std::vector<int>& candidates, float mix_weight,
                     std::vector<float>& costs);

/// As `extension_costs`, for every set of `fixed` plus up to `extra` of the candidates.
void extension_costs_up_to(const fit_target& target, const pixel_group& group,
                           const color_subset& fixed, int extra, const std::vector<int>& candidates,
                           float mix_weight, std::vector<float>& costs);

/// Every set of exactly min(extra, candidates) colours from `candidates`, each with `fixed`.
std::vector<color_subset> extensions(const color_subset& fixed, int extra,
                                     const std::vector<int>& candidates);

}  // namespace zarnit
