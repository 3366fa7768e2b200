#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "fit/fit_target.h"

namespace zarnit {

/// The pixels that share one colour choice (a cell, a cell row, one frame of a cell), with
/// the mean colours of its quarters, which dithering can reach by mixing.
struct pixel_group {
    std::vector<int> pixels;  ///< indices into the target
    std::vector<lab> quarter_means;
    std::vector<int> quarter_sizes;
    /// Per quarter, the distances from its mean to each colour and to the mixes of each
    /// pair (kept under the lower colour first), worked out when first asked for: many sets of
    /// colours are judged against one group, and they share most of their pairs.
    mutable std::vector<std::array<float, 16 + 16 * 16>> mix_distances;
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
void visit_combinations(const color_subset& base, int extra, const std::vector<int>& candidates,
                        std::size_t from, Visit& visit) {
    if (extra == 0) {
        visit(base);
        return;
    }
    for (std::size_t i = from; i + extra <= candidates.size(); ++i) {
        color_subset next = base;
        next.add(candidates[i]);
        visit_combinations(next, extra - 1, candidates, i + 1, visit);
    }
}
}  // namespace detail

/// Calls `visit` with `fixed` plus every combination of min(extra, candidates) of the
/// candidates, in the order of the candidates (the order in which `best_extension` and
/// `extensions` take them).
template <typename Visit>
void for_each_extension(const color_subset& fixed, int extra, const std::vector<int>& candidates,
                        Visit visit) {
    detail::visit_combinations(fixed, std::min<int>(extra, static_cast<int>(candidates.size())),
                               candidates, 0, visit);
}

/// Every set but the empty one that `for_each_extension` visits, in its order, each with the
/// cost that `subset_cost` gives it (into `out`, which it empties first).
void extension_costs(const fit_target& target, const pixel_group& group,
                     const color_subset& fixed, int extra, const std::vector<int>& candidates,
                     float mix_weight, std::vector<subset_choice>& out);

/// As `extension_costs`, with every set of `fixed` plus up to `extra` of the candidates, in no
/// particular order.
void extension_costs_up_to(const fit_target& target, const pixel_group& group,
                           const color_subset& fixed, int extra,
                           const std::vector<int>& candidates, float mix_weight,
                           std::vector<subset_choice>& out);

/// Every set of exactly min(extra, candidates) colours from `candidates`, each with `fixed`.
std::vector<color_subset> extensions(const color_subset& fixed, int extra,
                                     const std::vector<int>& candidates);

}  // namespace zarnit
