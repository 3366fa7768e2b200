#include "fit/plan/cell_choice.h"

#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "common/error.h"

namespace zarnit {
namespace {

// further[p] = std::min(nearest[p], distances[p]) for every p below `size`, four at a time
// where the machine has vector registers: its minimum takes the second operand unless the
// first is less, as std::min with the operands swapped does.
void nearest_of_both(const float* nearest, const float* distances, float* further,
                     std::size_t size) {
    std::size_t p = 0;
#if defined(__SSE__)
    for (; p + 4 <= size; p += 4) {
        _mm_storeu_ps(further + p,
                      _mm_min_ps(_mm_loadu_ps(distances + p), _mm_loadu_ps(nearest + p)));
    }
#endif
    for (; p < size; ++p) {
        further[p] = std::min(nearest[p], distances[p]);
    }
}

float segment_distance(lab m, lab a, lab b) {
    float abl = b.l - a.l;
    float aba = b.a - a.a;
    float abb = b.b - a.b;
    float length2 = abl * abl + aba * aba + abb * abb;
    float t = 0;
    if (length2 > 0) {
        t = ((m.l - a.l) * abl + (m.a - a.a) * aba + (m.b - a.b) * abb) / length2;
        t = std::clamp(t, 0.0f, 1.0f);
    }
    return delta_e76(m, lab{a.l + t * abl, a.a + t * aba, a.b + t * abb});
}

// The lower colour first, so that the mix is the same whichever of the two a set lists
// first: sets of the same colours then cost exactly the same.
float pair_distance(lab mean, int a, int b, const std::array<lab, 16>& colors) {
    int low = std::min(a, b);
    int high = std::max(a, b);
    return segment_distance(mean, colors[low], colors[high]);
}

// Distance from a quarter's mean colour to the nearest mix of two members of the set.
float mix_distance(const pixel_group& group, std::size_t quarter, const color_subset& set,
                   const std::array<lab, 16>& colors) {
    lab m = group.quarter_means[quarter];
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < set.count; ++i) {
        int a = set.colors[i];
        best = std::min(best, delta_e76(m, colors[a]));
        for (int j = i + 1; j < set.count; ++j) {
            best = std::min(best, pair_distance(m, a, set.colors[j], colors));
        }
    }
    return best;
}

// Works out the costs of the sets of a group by walking the combinations of the candidates,
// carrying each pixel's distance to the nearest member and each quarter's distance to the
// nearest mix from a set to the sets one colour larger. Minima come out the same in any
// order, and each cost adds up its pixels and quarters in the order subset_cost does, so
// every cost is exactly the one subset_cost gives.
class extension_walk {
public:
    extension_walk(const fit_target& target, const pixel_group& group, const color_subset& fixed,
                   const std::vector<int>& candidates, float mix_weight)
        : m_group(group),
          m_mix_weight(mix_weight),
          m_count(static_cast<int>(candidates.size())),
          m_size(group.pixels.size()),
          m_quarters(mix_weight > 0 ? static_cast<int>(group.quarter_means.size()) : 0) {
        if (m_count > max_count) {
            throw error("internal error: more candidates than palette colours");
        }
        thread_local std::vector<float> columns;
        thread_local std::vector<float> nearest;
        columns.resize((m_count + 1) * m_size);
        nearest.resize((max_colors + 1) * m_size);
        m_columns = columns.data();
        m_nearest = nearest.data();
        for (int k = 0; k < m_count; ++k) {
            float* column = m_columns + k * m_size;
            for (std::size_t p = 0; p < m_size; ++p) {
                column[p] = target.distance(group.pixels[p], candidates[k]);
            }
        }
        std::fill(m_nearest, m_nearest + m_size, std::numeric_limits<float>::infinity());
        for (int i = 0; i < fixed.count; ++i) {
            for (std::size_t p = 0; p < m_size; ++p) {
                m_nearest[p] =
                    std::min(m_nearest[p], target.distance(group.pixels[p], fixed.colors[i]));
            }
        }
        for (int q = 0; q < m_quarters; ++q) {
            lab mean = group.quarter_means[q];
            float best = std::numeric_limits<float>::max();
            for (int i = 0; i < fixed.count; ++i) {
                best = std::min(best, delta_e76(mean, target.colors[fixed.colors[i]]));
                for (int j = i + 1; j < fixed.count; ++j) {
                    best = std::min(
                        best, pair_distance(mean, fixed.colors[i], fixed.colors[j], target.colors));
                }
            }
            m_quarter_nearest[0][q] = best;
            for (int k = 0; k < m_count; ++k) {
                // A candidate's own distance and that of its mixes with the fixed colours,
                // which every set holding it has.
                float own = delta_e76(mean, target.colors[candidates[k]]);
                for (int i = 0; i < fixed.count; ++i) {
                    own = std::min(
                        own, pair_distance(mean, fixed.colors[i], candidates[k], target.colors));
                }
                m_own_mix[q][k] = own;
                for (int j = k + 1; j < m_count; ++j) {
                    m_pair_mix[q][k][j] =
                        pair_distance(mean, candidates[k], candidates[j], target.colors);
                }
            }
        }
        m_fixed_empty = fixed.count == 0;
    }

    // Only the first set of exactly `extra` candidates with the lowest cost, in the order of
    // the candidates.
    subset_choice best(const color_subset& fixed, const std::vector<int>& candidates, int extra) {
        run(extra, false, nullptr);
        if (!m_found) {
            return subset_choice{};
        }
        return subset_choice{extended(fixed, candidates, m_best_pick), m_best_cost};
    }

    // Every set of exactly `extra` candidates, or with `every_size` of up to `extra`: each
    // cost goes to `costs`, indexed by the set's candidates, or without a table only the
    // best is kept.
    void run(int extra, bool every_size, float* costs) {
        m_every_size = every_size;
        m_costs = costs;
        if (extra == 0 || every_size) {
            float cost = 0;
            if (!m_fixed_empty) {
                for (std::size_t p = 0; p < m_size; ++p) {
                    cost += m_nearest[p];
                }
            }
            report(0, cost, 0);
        }
        if (extra > 0) {
            extend(0, 0, extra, 0);
        }
    }

private:
    static constexpr int max_colors = 4;  // in a color_subset
    static constexpr int max_count = 16;  // candidates, each a palette colour at most once

    void report(unsigned picked, float pixel_cost, int level) {
        float cost = pixel_cost;
        for (int q = 0; q < m_quarters; ++q) {
            cost += m_mix_weight * m_group.quarter_sizes[q] * m_quarter_nearest[level][q];
        }
        if (m_costs != nullptr) {
            m_costs[picked] = cost;
        } else if (cost < m_best_cost && (!m_fixed_empty || picked != 0)) {
            m_best_cost = cost;
            m_best_pick = picked;
            m_found = true;
        }
    }

    // The quarters' nearest mixes once candidate `k` joins the set `picked`.
    void add_mixes(unsigned picked, int k, int level) {
        for (int q = 0; q < m_quarters; ++q) {
            float best = std::min(m_quarter_nearest[level][q], m_own_mix[q][k]);
            for (unsigned rest = picked; rest != 0; rest &= rest - 1) {
                best = std::min(best, m_pair_mix[q][std::countr_zero(rest)][k]);
            }
            m_quarter_nearest[level + 1][q] = best;
        }
    }

    // Adds each candidate from `from` on to the set `picked`, whose minima are at `level`.
    void extend(unsigned picked, int level, int extra, int from) {
        const float* nearest = m_nearest + level * m_size;
        float* further = m_nearest + (level + 1) * m_size;
        int end = m_every_size ? m_count : m_count + 1 - extra;
        if (extra == 1) {
            report_last(picked, level, from, end);
            return;
        }
        for (int k = from; k < end; ++k) {
            const float* distances = m_columns + k * m_size;
            unsigned next = picked | (1u << k);
            add_mixes(picked, k, level);
            float cost = 0;
            nearest_of_both(nearest, distances, further, m_size);
            if (m_every_size) {
                for (std::size_t p = 0; p < m_size; ++p) {
                    cost += further[p];
                }
                report(next, cost, level + 1);
            }
            extend(next, level + 1, extra - 1, k + 1);
        }
    }

    // The sets of `picked` and one more candidate from `from` to `end`, reported in that
    // order. Each set's cost adds its pixels in order, up to four sets side by side, so that
    // the sums go on at once instead of one after the other.
    void report_last(unsigned picked, int level, int from, int end) {
        for (int k = from; k < end; k += 4) {
            std::array<float, 4> costs{};
            switch (std::min(end - k, 4)) {
                case 1:
                    sum_nearest<1>(level, k, costs);
                    break;
                case 2:
                    sum_nearest<2>(level, k, costs);
                    break;
                case 3:
                    sum_nearest<3>(level, k, costs);
                    break;
                default:
                    sum_nearest<4>(level, k, costs);
                    break;
            }
            for (int j = 0; j < std::min(end - k, 4); ++j) {
                add_mixes(picked, k + j, level);
                report(picked | (1u << (k + j)), costs[j], level + 1);
            }
        }
    }

    // The sums over the pixels of the nearest distance at `level` with candidates k to
    // k + sets - 1 added, each in the pixels' order.
    template <int sets>
    void sum_nearest(int level, int k, std::array<float, 4>& costs) const {
        const float* nearest = m_nearest + level * m_size;
        const float* first = m_columns + k * m_size;
        // Columns past the last set are not read.
        const float* second = first + (sets > 1 ? m_size : 0);
        const float* third = first + (sets > 2 ? 2 * m_size : 0);
        const float* fourth = first + (sets > 3 ? 3 * m_size : 0);
        float cost0 = 0;
        float cost1 = 0;
        float cost2 = 0;
        float cost3 = 0;
        for (std::size_t p = 0; p < m_size; ++p) {
            cost0 += std::min(nearest[p], first[p]);
            if constexpr (sets > 1) {
                cost1 += std::min(nearest[p], second[p]);
            }
            if constexpr (sets > 2) {
                cost2 += std::min(nearest[p], third[p]);
            }
            if constexpr (sets > 3) {
                cost3 += std::min(nearest[p], fourth[p]);
            }
        }
        costs = {cost0, cost1, cost2, cost3};
    }

    const pixel_group& m_group;
    float m_mix_weight;
    int m_count;
    std::size_t m_size;
    int m_quarters;
    bool m_fixed_empty = true;
    bool m_every_size = false;
    bool m_found = false;
    float m_best_cost = std::numeric_limits<float>::max();
    unsigned m_best_pick = 0;
    float* m_columns = nullptr;  ///< per candidate, each pixel's distance to it
    float* m_nearest = nullptr;  ///< per level of the walk, each pixel's nearest distance
    float* m_costs = nullptr;
    // Left unset where no quarter or candidate needs them: they are large, and many walks
    // are short.
    std::array<std::array<float, 4>, max_colors + 1> m_quarter_nearest;
    std::array<std::array<float, max_count>, 4> m_own_mix;  ///< per quarter and candidate
    /// Per quarter, the mix of candidates j < k, at [j][k].
    std::array<std::array<std::array<float, max_count>, max_count>, 4> m_pair_mix;
};

// A stable sort by insertion, for the few colours of a group: std::stable_sort would ask
// for a buffer each time.
template <typename Iterator, typename Less>
void sort_stably(Iterator first, Iterator last, Less less) {
    for (Iterator i = first; i != last; ++i) {
        auto value = *i;
        Iterator j = i;
        for (; j != first && less(value, *(j - 1)); --j) {
            *j = *(j - 1);
        }
        *j = value;
    }
}

}  // namespace

pixel_group make_group(const fit_target& target, pixel_rect rect,
                       const std::function<bool(int x, int y)>& belongs) {
    pixel_group group;
    group.pixels.reserve(static_cast<std::size_t>(rect.width) * rect.height);
    group.quarter_means.reserve(4);
    group.quarter_sizes.reserve(4);
    remake_group(group, target, rect, belongs);
    return group;
}

void remake_group(pixel_group& group, const fit_target& target, pixel_rect rect,
                  const std::function<bool(int x, int y)>& belongs) {
    group.pixels.clear();
    group.quarter_means.clear();
    group.quarter_sizes.clear();
    std::array<lab, 4> sums{};
    std::array<int, 4> sizes{};
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            if (belongs && !belongs(x, y)) {
                continue;
            }
            int i = target.index(x, y);
            group.pixels.push_back(i);
            int quarter = (2 * (y - rect.y) / rect.height) * 2 + 2 * (x - rect.x) / rect.width;
            sums[quarter].l += target.pixels[i].l;
            sums[quarter].a += target.pixels[i].a;
            sums[quarter].b += target.pixels[i].b;
            ++sizes[quarter];
        }
    }
    for (int q = 0; q < 4; ++q) {
        if (sizes[q] > 0) {
            float n = static_cast<float>(sizes[q]);
            group.quarter_means.push_back(lab{sums[q].l / n, sums[q].a / n, sums[q].b / n});
            group.quarter_sizes.push_back(sizes[q]);
        }
    }
}

bool color_subset::contains(int color) const {
    return std::find(colors.begin(), colors.begin() + count, color) != colors.begin() + count;
}

std::uint16_t color_subset::mask() const {
    std::uint16_t m = 0;
    for (int i = 0; i < count; ++i) {
        m = static_cast<std::uint16_t>(m | (1u << colors[i]));
    }
    return m;
}

float subset_cost(const fit_target& target, const pixel_group& group, const color_subset& set,
                  float mix_weight) {
    float cost = 0;
    for (int p : group.pixels) {
        float best = target.distance(p, set.colors[0]);
        for (int i = 1; i < set.count; ++i) {
            best = std::min(best, target.distance(p, set.colors[i]));
        }
        cost += best;
    }
    if (mix_weight > 0) {
        for (std::size_t q = 0; q < group.quarter_means.size(); ++q) {
            cost +=
                mix_weight * group.quarter_sizes[q] * mix_distance(group, q, set, target.colors);
        }
    }
    return cost;
}

std::vector<int> candidate_colors(const fit_target& target, const pixel_group& group, int limit,
                                  std::uint16_t excluded) {
    std::array<int, 16> counts{};
    lab mean{};
    for (int p : group.pixels) {
        ++counts[target.nearest[p]];
        mean.l += target.pixels[p].l;
        mean.a += target.pixels[p].a;
        mean.b += target.pixels[p].b;
    }
    std::vector<int> order;
    order.reserve(16);
    for (int c = 0; c < 16; ++c) {
        if (counts[c] > 0 && !(excluded & (1u << c))) {
            order.push_back(c);
        }
    }
    sort_stably(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    // Leave room for colours near the mean, which mixing may need though no pixel is nearest.
    int by_count = std::max(1, limit - 2);
    if (static_cast<int>(order.size()) > by_count) {
        order.resize(by_count);
    }
    if (!group.pixels.empty()) {
        float n = static_cast<float>(group.pixels.size());
        mean = lab{mean.l / n, mean.a / n, mean.b / n};
        std::array<int, 16> by_mean{};
        for (int c = 0; c < 16; ++c) {
            by_mean[c] = c;
        }
        std::array<float, 16> to_mean{};
        for (int c = 0; c < 16; ++c) {
            to_mean[c] = delta_e76(mean, target.colors[c]);
        }
        sort_stably(by_mean.begin(), by_mean.end(),
                    [&](int a, int b) { return to_mean[a] < to_mean[b]; });
        for (int c : by_mean) {
            if (static_cast<int>(order.size()) >= limit) {
                break;
            }
            if (!(excluded & (1u << c)) &&
                std::find(order.begin(), order.end(), c) == order.end()) {
                order.push_back(c);
            }
        }
    }
    return order;
}

std::vector<color_subset> extensions(const color_subset& fixed, int extra,
                                     const std::vector<int>& candidates) {
    std::vector<color_subset> out;
    for_each_pick(static_cast<int>(candidates.size()), extra,
                  [&](unsigned picked) { out.push_back(extended(fixed, candidates, picked)); });
    return out;
}

void extension_costs(const fit_target& target, const pixel_group& group, const color_subset& fixed,
                     int extra, const std::vector<int>& candidates, float mix_weight,
                     std::vector<float>& costs) {
    extra = std::min<int>(extra, static_cast<int>(candidates.size()));
    costs.resize(std::size_t{1} << candidates.size());
    extension_walk(target, group, fixed, candidates, mix_weight).run(extra, false, costs.data());
}

void extension_costs_up_to(const fit_target& target, const pixel_group& group,
                           const color_subset& fixed, int extra, const std::vector<int>& candidates,
                           float mix_weight, std::vector<float>& costs) {
    extra = std::min<int>(extra, static_cast<int>(candidates.size()));
    costs.resize(std::size_t{1} << candidates.size());
    extension_walk(target, group, fixed, candidates, mix_weight).run(extra, true, costs.data());
}

color_subset extended(const color_subset& fixed, const std::vector<int>& candidates,
                      unsigned picked) {
    color_subset set = fixed;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (picked & (1u << k)) {
            set.add(candidates[k]);
        }
    }
    return set;
}

subset_choice best_extension(const fit_target& target, const pixel_group& group,
                             const color_subset& fixed, int extra,
                             const std::vector<int>& candidates, float mix_weight) {
    extra = std::min<int>(extra, static_cast<int>(candidates.size()));
    return extension_walk(target, group, fixed, candidates, mix_weight)
        .best(fixed, candidates, extra);
}

}  // namespace zarnit
