#include "fit/cell_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarnit {
namespace {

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

template <typename Compute>
float remembered(float& slot, Compute compute) {
    if (std::isnan(slot)) {
        slot = compute();
    }
    return slot;
}

// Distance from a quarter's mean colour to the nearest mix of two members of the set.
float mix_distance(const pixel_group& group, std::size_t quarter, const color_subset& set,
                   const std::array<lab, 16>& colors) {
    if (group.mix_distances.empty()) {
        std::array<float, 16 + 16 * 16> unknown;
        unknown.fill(std::numeric_limits<float>::quiet_NaN());
        group.mix_distances.assign(group.quarter_means.size(), unknown);
    }
    auto& known = group.mix_distances[quarter];
    lab m = group.quarter_means[quarter];
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < set.count; ++i) {
        int a = set.colors[i];
        best = std::min(best, remembered(known[a], [&] { return delta_e76(m, colors[a]); }));
        for (int j = i + 1; j < set.count; ++j) {
            // The lower colour first, so that the mix is the same whichever the set lists
            // first: sets of the same colours then cost exactly the same.
            int low = std::min<int>(a, set.colors[j]);
            int high = std::max<int>(a, set.colors[j]);
            best = std::min(best, remembered(known[16 + low * 16 + high], [&] {
                                return segment_distance(m, colors[low], colors[high]);
                            }));
        }
    }
    return best;
}

}  // namespace

pixel_group make_group(const fit_target& target, pixel_rect rect,
                       const std::function<bool(int x, int y)>& belongs) {
    pixel_group group;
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
    return group;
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
        const auto& d = target.distance[p];
        float best = d[set.colors[0]];
        for (int i = 1; i < set.count; ++i) {
            best = std::min(best, d[set.colors[i]]);
        }
        cost += best;
    }
    if (mix_weight > 0) {
        for (std::size_t q = 0; q < group.quarter_means.size(); ++q) {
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
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    // Leave room for colours near the mean, which mixing may need though no pixel is nearest.
    int by_count = std::max(1, limit - 2);
    if (static_cast<int>(order.size()) > by_count) {
        order.resize(by_count);
    }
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

subset_choice best_extension(const fit_target& target, const pixel_group& group,
                             const color_subset& fixed, int extra,
                             const std::vector<int>& candidates, float mix_weight) {
    subset_choice best;
    best.cost = std::numeric_limits<float>::max();
    for_each_extension(fixed, extra, candidates, [&](const color_subset& set) {
        if (set.count == 0) {
            return;
        }
        float cost = subset_cost(target, group, set, mix_weight);
        if (cost < best.cost) {
            best = subset_choice{set, cost};
        }
    });
    if (best.set.count == 0) {
        best.cost = 0;
    }
    return best;
}

}  // namespace zarnit
