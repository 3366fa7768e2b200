/*
 * Picks which palette colours a group of pixels may use, by pricing sets of colours. make_group
 * gathers the pixels and the mean colour of each quarter, candidate_colors narrows the palette,
 * and the extension functions price each set made of fixed colours plus some candidates. A set's
 * cost is the sum of every pixel's distance to its nearest member, plus, when the mix weight is
 * positive, each quarter's distance to the nearest mix of two members. Distances to mixes are
 * remembered in the group itself, so a group must be used with one palette throughout.
 */
#include "fit/cell_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarnit {
namespace {

// Projects m onto the line through a and b and clamps the foot to the stretch between them. With a
// at lightness 0, b at 100 and all three grey, m at 30 gives t = 0.3 and distance 0, while m at
// 120 gives t = 1 and distance 20.
float segment_distance(lab m, lab a, lab b) {
    float abl = b.l - a.l;
    float aba = b.a - a.a;
    float abb = b.b - a.b;
    float length2 = abl * abl + aba * aba + abb * abb;
    float t = 0;
    // Two equal colours have no direction to project on; t stays 0 and the result is the distance
    // to a, without a division by zero.
    if (length2 > 0) {
        t = ((m.l - a.l) * abl + (m.a - a.a) * aba + (m.b - a.b) * abb) / length2;
        t = std::clamp(t, 0.0f, 1.0f);
    }
    return delta_e76(m, lab{a.l + t * abl, a.a + t * aba, a.b + t * abb});
}

template <typename Compute>
float remembered(float& slot, Compute compute) {
    // NaN marks a slot not worked out yet. It has to be tested with isnan, since NaN compares
    // unequal even to itself.
    if (std::isnan(slot)) {
        slot = compute();
    }
    return slot;
}

// The distances remembered for one quarter of a group, made when first asked for.
std::array<float, 16 + 16 * 16>& known_distances(const pixel_group& group, std::size_t quarter) {
    // The table is filled in through a const group, so threads working at the same time need
    // groups of their own. The first request makes the tables of all quarters at once.
    if (group.mix_distances.empty()) {
        std::array<float, 16 + 16 * 16> unknown;
        unknown.fill(std::numeric_limits<float>::quiet_NaN());
        group.mix_distances.assign(group.quarter_means.size(), unknown);
    }
    return group.mix_distances[quarter];
}

float color_distance(std::array<float, 16 + 16 * 16>& known, lab mean, int color,
                     const std::array<lab, 16>& colors) {
    // The first 16 slots hold the distances to single colours; pairs follow from slot 16 on.
    return remembered(known[color], [&] { return delta_e76(mean, colors[color]); });
}

// The lower colour first, so that the mix is the same whichever of the two a set lists
// first: sets of the same colours then cost exactly the same.
float pair_distance(std::array<float, 16 + 16 * 16>& known, lab mean, int a, int b,
                    const std::array<lab, 16>& colors) {
    int low = std::min(a, b);
    int high = std::max(a, b);
    // Colours 5 and 2 in either order share slot 16 + 2 * 16 + 5 = 53. The largest pair, 14 and
    // 15, lands in slot 255, within the 272.
    return remembered(known[16 + low * 16 + high],
                      [&] { return segment_distance(mean, colors[low], colors[high]); });
}

// Distance from a quarter's mean colour to the nearest mix of two members of the set.
float mix_distance(const pixel_group& group, std::size_t quarter, const color_subset& set,
                   const std::array<lab, 16>& colors) {
    auto& known = known_distances(group, quarter);
    lab m = group.quarter_means[quarter];
    // An empty set keeps this maximum, which the first colour added then undercuts.
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < set.count; ++i) {
        int a = set.colors[i];
        best = std::min(best, color_distance(known, m, a, colors));
        for (int j = i + 1; j < set.count; ++j) {
            best = std::min(best, pair_distance(known, m, a, set.colors[j], colors));
        }
    }
    return best;
}

// Works out the cost of every set that for_each_extension visits by walking the same
// combinations, and carries each pixel's distance to the nearest member and each quarter's
// distance to the nearest mix from a set to the sets that add one colour to it. Minima come
// out the same in any order, and each cost adds up its pixels and quarters in the order
// subset_cost does, so every cost is exactly the one subset_cost gives.
class extension_walk {
public:
    // A mix weight of zero or less sets m_quarters to 0, which turns every loop over quarters into
    // nothing and leaves the pure pixel cost.
    extension_walk(const fit_target& target, const pixel_group& group, float mix_weight,
                   bool every_size, std::vector<subset_choice>& out)
        : m_target(target),
          m_group(group),
          m_mix_weight(mix_weight),
          m_every_size(every_size),
          m_out(out),
          m_size(group.pixels.size()),
          m_quarters(mix_weight > 0 ? group.quarter_means.size() : 0) {}

    void run(const color_subset& fixed, int extra, const std::vector<int>& candidates) {
        // With fewer candidates than asked for, the largest sets simply take all of them. The
        // clamp also keeps the unsigned subtraction in extend from wrapping round.
        extra = std::min<int>(extra, static_cast<int>(candidates.size()));
        // Kept per thread so that repeated calls reuse the memory. The pointers taken below hold
        // only until the next run on the same thread resizes the buffers.
        thread_local std::vector<float> columns;
        thread_local std::vector<float> nearest;
        // One column per palette colour, indexed by the colour itself; only those of the fixed
        // colours and the candidates are filled, and only those are read.
        columns.resize(16 * m_size);
        nearest.resize((extra + 1) * m_size);
        m_columns = columns.data();
        m_nearest = nearest.data();
        m_candidates = &candidates;
        for (int i = 0; i < fixed.count; ++i) {
            fill_column(fixed.colors[i]);
        }
        for (int c : candidates) {
            fill_column(c);
        }
        start(fixed);
        // The fixed set on its own counts as a result when nothing is to be added or every size is
        // wanted. An empty set is not reported, as its pixels would have infinite distances.
        if ((extra == 0 || m_every_size) && fixed.count > 0) {
            float cost = 0;
            for (std::size_t k = 0; k < m_size; ++k) {
                cost += m_nearest[k];
            }
            report(fixed, cost, 0);
        }
        if (extra > 0) {
            extend(fixed, 0, extra, 0);
        }
    }

private:
    void fill_column(int color) {
        float* column = m_columns + color * m_size;
        for (std::size_t k = 0; k < m_size; ++k) {
            // Copies the distances into one unbroken run per colour, in the order of group.pixels,
            // so that the inner loops of the walk step through plain arrays.
            column[k] = m_target.distance[m_group.pixels[k]][color];
        }
    }

    const float* column(int color) const { return m_columns + color * m_size; }

    void start(const color_subset& fixed) {
        float* nearest = m_nearest;
        // Infinity lets the walk start from an empty fixed set: the first colour added then
        // supplies every minimum.
        std::fill(nearest, nearest + m_size, std::numeric_limits<float>::infinity());
        for (int i = 0; i < fixed.count; ++i) {
            const float* distances = column(fixed.colors[i]);
            for (std::size_t k = 0; k < m_size; ++k) {
                nearest[k] = std::min(nearest[k], distances[k]);
            }
        }
        for (std::size_t q = 0; q < m_quarters; ++q) {
            m_quarter_nearest[0][q] = mix_distance(m_group, q, fixed, m_target.colors);
        }
    }

    // The quarters' nearest mixes once `color` joins `set`, from those of `set`.
    void add_mixes(const color_subset& set, int color, int level) {
        // Only the mixes that involve the new colour can lower the minimum: the colour alone and
        // its pairs with the members already there. This is why extend passes the set as it was
        // before adding.
        for (std::size_t q = 0; q < m_quarters; ++q) {
            auto& known = known_distances(m_group, q);
            lab m = m_group.quarter_means[q];
            float best = std::min(m_quarter_nearest[level][q],
                                  color_distance(known, m, color, m_target.colors));
            for (int i = 0; i < set.count; ++i) {
                best = std::min(best, pair_distance(known, m, set.colors[i], color,
                                                    m_target.colors));
            }
            m_quarter_nearest[level + 1][q] = best;
        }
    }

    void report(const color_subset& set, float pixel_cost, int level) {
        float cost = pixel_cost;
        for (std::size_t q = 0; q < m_quarters; ++q) {
            // Quarters are added after the full pixel sum, as in subset_cost; floating-point sums
            // depend on the order, and another one could break the exact match.
            cost += m_mix_weight * m_group.quarter_sizes[q] * m_quarter_nearest[level][q];
        }
        m_out.push_back(subset_choice{set, cost});
    }

    // Adds each candidate from `from` on to `set`, whose minima are those of `level`.
    void extend(const color_subset& set, int level, int extra, std::size_t from) {
        const float* nearest = m_nearest + level * m_size;
        float* further = m_nearest + (level + 1) * m_size;
        const std::vector<int>& candidates = *m_candidates;
        // When only full sizes count, a start that leaves too few candidates is skipped: with 5
        // candidates and 2 to add, the first stops at index 3. When every size counts, the last
        // candidate must still be tried, as it makes a set by itself.
        std::size_t end = m_every_size ? candidates.size() : candidates.size() + 1 - extra;
        for (std::size_t i = from; i < end; ++i) {
            int color = candidates[i];
            const float* distances = column(color);
            color_subset next = set;
            next.add(color);
            add_mixes(set, color, level);
            float cost = 0;
            // Nothing is built on a set of the last level, so its minima are summed without being
            // stored.
            if (extra == 1) {
                for (std::size_t k = 0; k < m_size; ++k) {
                    cost += std::min(nearest[k], distances[k]);
                }
                report(next, cost, level + 1);
                continue;
            }
            if (m_every_size) {
                for (std::size_t k = 0; k < m_size; ++k) {
                    further[k] = std::min(nearest[k], distances[k]);
                    cost += further[k];
                }
                report(next, cost, level + 1);
            } else {
                for (std::size_t k = 0; k < m_size; ++k) {
                    // This set is only a step on the way to larger ones, so its minima are kept
                    // but no cost is summed.
                    further[k] = std::min(nearest[k], distances[k]);
                }
            }
            // Going on from i + 1 yields each combination once. Candidates 3, 7, 9 with two to add
            // give {3,7}, {3,9}, {7,9}; with every size wanted the order is {3}, {3,7}, {3,9},
            // {7}, {7,9}, {9}.
            extend(next, level + 1, extra - 1, i + 1);
        }
    }

    const fit_target& m_target;
    const pixel_group& m_group;
    float m_mix_weight;
    bool m_every_size;  ///< report the sets of every size up to `extra`, not just the largest
    std::vector<subset_choice>& m_out;
    std::size_t m_size;
    std::size_t m_quarters;
    const std::vector<int>* m_candidates = nullptr;
    // Both point into the buffers of run: m_columns is indexed by colour, m_nearest by level, each
    // step being m_size floats.
    float* m_columns = nullptr;
    float* m_nearest = nullptr;
    // Per level of the walk: a set holds at most four colours, a group has at most four
    // quarters.
    std::array<std::array<float, 4>, 5> m_quarter_nearest{};
};

}  // namespace

pixel_group make_group(const fit_target& target, pixel_rect rect,
                       const std::function<bool(int x, int y)>& belongs) {
    pixel_group group;
    std::array<lab, 4> sums{};
    std::array<int, 4> sizes{};
    for (int y = rect.y; y < rect.y + rect.height; ++y) {
        for (int x = rect.x; x < rect.x + rect.width; ++x) {
            // An empty function takes in the whole rectangle.
            if (belongs && !belongs(x, y)) {
                continue;
            }
            int i = target.index(x, y);
            group.pixels.push_back(i);
            // Quarters are numbered 0 and 1 along the top, 2 and 3 along the bottom. In a
            // rectangle 4 wide and 8 high, the pixel at offset (3, 5) gives (10 / 8) * 2 + 6 / 4 =
            // 3. With an odd size the middle row or column falls to the first half.
            int quarter = (2 * (y - rect.y) / rect.height) * 2 + 2 * (x - rect.x) / rect.width;
            sums[quarter].l += target.pixels[i].l;
            sums[quarter].a += target.pixels[i].a;
            sums[quarter].b += target.pixels[i].b;
            ++sizes[quarter];
        }
    }
    for (int q = 0; q < 4; ++q) {
        // Quarters without pixels are left out, so an index into quarter_means need not be the
        // quarter's place in the rectangle; quarter_sizes stays in step with it.
        if (sizes[q] > 0) {
            float n = static_cast<float>(sizes[q]);
            group.quarter_means.push_back(lab{sums[q].l / n, sums[q].a / n, sums[q].b / n});
            group.quarter_sizes.push_back(sizes[q]);
        }
    }
    return group;
}

bool color_subset::contains(int color) const {
    return std::find(colors.begin(), colors.begin() + count, color) != colors.begin() + count;
}

std::uint16_t color_subset::mask() const {
    std::uint16_t m = 0;
    for (int i = 0; i < count; ++i) {
        // Colours 1 and 4 give 2 + 16 = 18, whatever order they are listed in.
        m = static_cast<std::uint16_t>(m | (1u << colors[i]));
    }
    return m;
}

float subset_cost(const fit_target& target, const pixel_group& group, const color_subset& set,
                  float mix_weight) {
    float cost = 0;
    for (int p : group.pixels) {
        const auto& d = target.distance[p];
        // The set must hold at least one colour, as the first is read without looking at count.
        float best = d[set.colors[0]];
        for (int i = 1; i < set.count; ++i) {
            best = std::min(best, d[set.colors[i]]);
        }
        cost += best;
    }
    if (mix_weight > 0) {
        for (std::size_t q = 0; q < group.quarter_means.size(); ++q) {
            // Weighting by the number of pixels puts a quarter's mean on the same scale as the sum
            // over its pixels.
            cost += mix_weight * group.quarter_sizes[q] *
                    mix_distance(group, q, set, target.colors);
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
    for (int c = 0; c < 16; ++c) {
        if (counts[c] > 0 && !(excluded & (1u << c))) {
            order.push_back(c);
        }
    }
    // Being stable, the sort leaves colours with equal counts in index order, which keeps the
    // result repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    // Leave room for colours near the mean, which mixing may need though no pixel is nearest.
    int by_count = std::max(1, limit - 2);
    // With a limit of 6 at most 4 colours come in by count, and the nearest to the mean fill the
    // rest. A colour cut here can still return that way.
    if (static_cast<int>(order.size()) > by_count) {
        order.resize(by_count);
    }
    // An empty group has no mean to divide out and gets no candidates.
    if (!group.pixels.empty()) {
        float n = static_cast<float>(group.pixels.size());
        mean = lab{mean.l / n, mean.a / n, mean.b / n};
        std::vector<int> by_mean;
        for (int c = 0; c < 16; ++c) {
            by_mean.push_back(c);
        }
        std::array<float, 16> to_mean{};
        for (int c = 0; c < 16; ++c) {
            to_mean[c] = delta_e76(mean, target.colors[c]);
        }
        std::stable_sort(by_mean.begin(), by_mean.end(),
                         [&](int a, int b) { return to_mean[a] < to_mean[b]; });
        for (int c : by_mean) {
            if (static_cast<int>(order.size()) >= limit) {
                break;
            }
            // Exclusion applies here as well as to the counts, so the list can end up shorter than
            // the limit.
            if (!(excluded & (1u << c)) && std::find(order.begin(), order.end(), c) == order.end()) {
                order.push_back(c);
            }
        }
    }
    return order;
}

std::vector<color_subset> extensions(const color_subset& fixed, int extra,
                                     const std::vector<int>& candidates) {
    std::vector<color_subset> out;
    for_each_extension(fixed, extra, candidates,
                       [&](const color_subset& set) { out.push_back(set); });
    return out;
}

void extension_costs(const fit_target& target, const pixel_group& group,
                     const color_subset& fixed, int extra, const std::vector<int>& candidates,
                     float mix_weight, std::vector<subset_choice>& out) {
    // The walk only appends, so earlier results must go first; a caller can pass the same vector
    // again and again.
    out.clear();
    extension_walk(target, group, mix_weight, false, out).run(fixed, extra, candidates);
}

void extension_costs_up_to(const fit_target& target, const pixel_group& group,
                           const color_subset& fixed, int extra,
                           const std::vector<int>& candidates, float mix_weight,
                           std::vector<subset_choice>& out) {
    out.clear();
    extension_walk(target, group, mix_weight, true, out).run(fixed, extra, candidates);
}

subset_choice best_extension(const fit_target& target, const pixel_group& group,
                             const color_subset& fixed, int extra,
                             const std::vector<int>& candidates, float mix_weight) {
    thread_local std::vector<subset_choice> costs;
    extension_costs(target, group, fixed, extra, candidates, mix_weight, costs);
    subset_choice best;
    best.cost = std::numeric_limits<float>::max();
    for (const subset_choice& choice : costs) {
        // The strict comparison keeps the first of equally cheap sets, so the order of the
        // candidates settles ties.
        if (choice.cost < best.cost) {
            best = choice;
        }
    }
    // Reached with no set reported, as when there are neither fixed colours nor candidates. The
    // cost becomes 0 so that the starting maximum does not leak into a caller's sums.
    if (best.set.count == 0) {
        best.cost = 0;
    }
    return best;
}

}  // namespace zarnit
