#include "fit/search/unreached_areas.h"

#include <algorithm>
#include <limits>

namespace zarnit {
namespace {

// The flat area a sprinkled pixel needs around it, this many pixels each way.
constexpr int flat_reach = 2;

// The mean distance (CIE76) from the target to the area's colour beyond which the area
// counts as one the palette does not reach.
constexpr float unreached_distance = 20.0f;

// The second colour may be this much farther from the target than the area's own colour.
constexpr float farthest_second = 1.5f;

// One pixel in sixteen: every fourth of every fourth row, the rows of each pair of them
// shifted by two, so that the pixels lie on a diagonal lattice rather than in columns.
bool on_lattice(int x, int y) {
    return y % 4 == 0 && (x + 2 * ((y / 4) % 2)) % 4 == 0;
}

struct window {
    int x0;
    int y0;
    int x1;
    int y1;
};

window around(const fit_target& target, int x, int y) {
    return window{std::max(x - flat_reach, 0), std::max(y - flat_reach, 0),
                  std::min(x + flat_reach, target.width - 1),
                  std::min(y + flat_reach, target.height - 1)};
}

bool flat(const fit_target& target, const std::vector<std::uint8_t>& logical, const window& w,
          int color) {
    for (int y = w.y0; y <= w.y1; ++y) {
        for (int x = w.x0; x <= w.x1; ++x) {
            if (logical[target.index(x, y)] != color) {
                return false;
            }
        }
    }
    return true;
}

float mean_distance(const fit_target& target, const window& w, int color) {
    float sum = 0;
    int n = 0;
    for (int y = w.y0; y <= w.y1; ++y) {
        for (int x = w.x0; x <= w.x1; ++x) {
            sum += target.distance(target.index(x, y), color);
            ++n;
        }
    }
    return sum / n;
}

}  // namespace

void break_up_unreached_areas(const fit_target& target, const color_plan& plan,
                              std::vector<std::uint8_t>& logical) {
    const std::vector<std::uint8_t> before = logical;
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            if (!on_lattice(x, y)) {
                continue;
            }
            int i = target.index(x, y);
            int color = before[i];
            window w = around(target, x, y);
            if (!flat(target, before, w, color)) {
                continue;
            }
            float own = mean_distance(target, w, color);
            if (own < unreached_distance) {
                continue;
            }
            const color_subset& set = plan.regions[plan.region_of[i]];
            int second = -1;
            float second_distance = std::numeric_limits<float>::max();
            for (int k = 0; k < set.count; ++k) {
                int c = set.colors[k];
                if (c == color) {
                    continue;
                }
                float d = mean_distance(target, w, c);
                if (d < second_distance) {
                    second_distance = d;
                    second = c;
                }
            }
            if (second >= 0 && second_distance <= farthest_second * own) {
                logical[i] = static_cast<std::uint8_t>(second);
            }
        }
    }
}

}  // namespace zarnit
