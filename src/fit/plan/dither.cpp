/*
 * Turns the target's Lab pixels into palette indices, holding each pixel to the colours of its
 * plan region. dither_picture chooses the path by dither_kind: plain nearest colour, a two-colour
 * mix set against a Bayer threshold, or error diffusion. The first two treat each pixel on its
 * own; diffusion depends on visiting order, because each pixel reads the error that earlier pixels
 * left in a buffer as large as the picture.
 */
#include "fit/plan/dither.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/float_lanes.h"

namespace zarnit {
namespace {

// Error diffusion in a restricted palette can pile up error that no allowed colour can pay
// off; beyond this size (in delta E) the carried error is scaled down.
constexpr float max_carried_error = 24.0f;

// Only a strictly smaller distance replaces the best, so a tie goes to the colour listed first in
// the set.
int nearest_allowed(lab want, const color_subset& set, const std::array<lab, 16>& colors) {
    int best = set.colors[0];
    float best_distance = std::numeric_limits<float>::max();
    for (int i = 0; i < set.count; ++i) {
        float d = delta_e76(want, colors[set.colors[i]]);
        if (d < best_distance) {
            best_distance = d;
            best = set.colors[i];
        }
    }
    return best;
}

// A region's colours a channel at a time, side by side in four lanes, for error diffusion's
// many nearest colours.
using lanes = float_lanes;

// Lanes from set.count up stay zero and would pass for a real colour, so readers must stop at
// set.count. One lane per colour limits a region to four.
struct region_lanes {
    lanes l{};
    lanes a{};
    lanes b{};
    color_subset set;
};

std::vector<region_lanes> lanes_of(const color_plan& plan, const std::array<lab, 16>& colors) {
    std::vector<region_lanes> out(plan.regions.size());
    for (std::size_t r = 0; r < out.size(); ++r) {
        const color_subset& set = plan.regions[r];
        out[r].set = set;
        for (int i = 0; i < set.count; ++i) {
            out[r].l[i] = colors[set.colors[i]].l;
            out[r].a[i] = colors[set.colors[i]].a;
            out[r].b[i] = colors[set.colors[i]].b;
        }
    }
    return out;
}

// As nearest_allowed: each lane's distance is delta_e76's, and the first of the least wins.
int nearest_in(lab want, const region_lanes& region) {
    lanes dl = want.l - region.l;
    lanes da = want.a - region.a;
    lanes db = want.b - region.b;
    lanes distances = square_root(dl * dl + da * da + db * db);
    // The distances go to a plain array so that the scan can stop at the region's count and leave
    // the zero-filled lanes unread.
    std::array<float, 4> d;
    std::memcpy(d.data(), &distances, sizeof d);
    int best = region.set.colors[0];
    float best_distance = std::numeric_limits<float>::max();
    for (int i = 0; i < region.set.count; ++i) {
        if (d[i] < best_distance) {
            best_distance = d[i];
            best = region.set.colors[i];
        }
    }
    return best;
}

struct diffusion_tap {
    int dx;
    int dy;
    float weight;
};

// The Floyd-Steinberg weights sum to 16/16 and pass on the whole error; Atkinson's sum to 6/8, so
// a quarter of it is dropped. The offsets are meant for a row walked left to right and point only
// at pixels not yet visited.
std::vector<diffusion_tap> kernel_of(dither_kind kind) {
    if (kind == dither_kind::atkinson) {
        return {{1, 0, 1 / 8.f}, {2, 0, 1 / 8.f}, {-1, 1, 1 / 8.f},
                {0, 1, 1 / 8.f}, {1, 1, 1 / 8.f}, {0, 2, 1 / 8.f}};
    }
    return {{1, 0, 7 / 16.f}, {-1, 1, 3 / 16.f}, {0, 1, 5 / 16.f}, {1, 1, 1 / 16.f}};
}

std::vector<std::uint8_t> diffuse(const fit_target& target, const color_plan& plan,
                                  dither_kind kind, std::vector<lab>* wanted) {
    const auto& colors = target.colors;
    auto taps = kernel_of(kind);
    const std::vector<region_lanes> regions = lanes_of(plan, colors);
    std::vector<lab> carried(target.pixels.size());
    std::vector<std::uint8_t> out(target.pixels.size());
    if (wanted != nullptr) {
        wanted->assign(target.pixels.size(), lab{});
    }
    for (int y = 0; y < target.height; ++y) {
        // Serpentine order keeps the error from drifting to one side.
        bool reverse = y % 2 == 1;
        for (int step = 0; step < target.width; ++step) {
            int x = reverse ? target.width - 1 - step : step;
            int i = target.index(x, y);
            lab want = target.pixels[i];
            lab e = carried[i];
            float squared = e.l * e.l + e.a * e.a + e.b * e.b;
            // The square root of at most 24 squared is at most 24: only a larger error needs
            // its size.
            if (squared > max_carried_error * max_carried_error) {
                float size = std::sqrt(squared);
                if (size > max_carried_error) {
                    // Scaling keeps the error's direction: a carried (0, 30, 40) has size 50, so s
                    // is 0.48 and (0, 14.4, 19.2) remains, of size 24.
                    float s = max_carried_error / size;
                    e = lab{e.l * s, e.a * s, e.b * s};
                }
            }
            want = lab{want.l + e.l, want.a + e.a, want.b + e.b};
            if (wanted != nullptr) {
                (*wanted)[i] = want;
            }
            int color = nearest_in(want, regions[plan.region_of[i]]);
            out[i] = static_cast<std::uint8_t>(color);
            // The error is measured from the aim, not from the target, so carried error that this
            // pixel could not pay off travels on.
            lab error{want.l - colors[color].l, want.a - colors[color].a, want.b - colors[color].b};
            for (const diffusion_tap& tap : taps) {
                // Reversed rows mirror dx, so the (1, 0) tap reaches x - 1, the pixel visited
                // next. Unmirrored, that share would land on a finished pixel and be lost.
                int tx = x + (reverse ? -tap.dx : tap.dx);
                int ty = y + tap.dy;
                // Error that would leave the picture is dropped. No check for a negative ty is
                // needed, since no tap points upwards.
                if (tx < 0 || tx >= target.width || ty >= target.height) {
                    continue;
                }
                lab& c = carried[target.index(tx, ty)];
                c.l += error.l * tap.weight;
                c.a += error.a * tap.weight;
                c.b += error.b * tap.weight;
            }
        }
    }
    return out;
}

// Ordered dithering: the pixel shows the two allowed colours whose mix comes nearest, in the
// proportion the mix needs, the threshold deciding which of the two this pixel takes.
std::vector<std::uint8_t> ordered(const fit_target& target, const color_plan& plan, int size) {
    const auto& colors = target.colors;
    std::vector<std::uint8_t> out(target.pixels.size());
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < target.width; ++x) {
            int i = target.index(x, y);
            lab m = target.pixels[i];
            const color_subset& set = plan.regions[plan.region_of[i]];
            int first = nearest_allowed(m, set, colors);
            int second = first;
            float mix = 0;
            // The nearest single colour sets the cost a pair must beat. If none does, mix stays 0,
            // no threshold lies below it, and the pixel shows first.
            float best = delta_e76(m, colors[first]);
            for (int a = 0; a < set.count; ++a) {
                for (int b = a + 1; b < set.count; ++b) {
                    lab ca = colors[set.colors[a]];
                    lab cb = colors[set.colors[b]];
                    lab ab{cb.l - ca.l, cb.a - ca.a, cb.b - ca.b};
                    float length2 = ab.l * ab.l + ab.a * ab.a + ab.b * ab.b;
                    // Two entries of equal colour span no line, and the division below would be by
                    // zero.
                    if (length2 <= 0) {
                        continue;
                    }
                    // Projects the pixel onto the line from ca to cb. With lightness 20 and 60,
                    // equal a and b, and a pixel at 30, t is 10 * 40 / 1600 = 0.25; the mix
                    // matches exactly and the penalty is 0.1 * 40 * 0.1875 = 0.75. In a 2 x 2
                    // matrix only the threshold 0.125 lies below 0.25, so one position in four
                    // shows cb.
                    float t =
                        ((m.l - ca.l) * ab.l + (m.a - ca.a) * ab.a + (m.b - ca.b) * ab.b) / length2;
                    t = std::clamp(t, 0.0f, 1.0f);
                    lab mixed{ca.l + t * ab.l, ca.a + t * ab.a, ca.b + t * ab.b};
                    // Mixing far-apart colours shows as noise: a small penalty prefers
                    // neighbours.
                    float cost = delta_e76(m, mixed) + 0.1f * std::sqrt(length2) * t * (1 - t);
                    if (cost < best) {
                        best = cost;
                        first = set.colors[a];
                        second = set.colors[b];
                        mix = t;
                    }
                }
            }
            out[i] = static_cast<std::uint8_t>(bayer_threshold(size, x, y) < mix ? second : first);
        }
    }
    return out;
}

}  // namespace

float bayer_threshold(int size, int x, int y) {
    int value = 0;
    // For size 2 the values are 0 at (0, 0), 2 at (1, 0), 3 at (0, 1) and 1 at (1, 1), giving the
    // thresholds 0.125, 0.625, 0.875 and 0.375. The added half keeps them strictly between 0 and
    // 1, so a mix of 1 shows the second colour everywhere.
    for (int s = 1; s < size; s *= 2) {
        int xb = (x / s) % 2;
        int yb = (y / s) % 2;
        value = value * 4 + 2 * (xb ^ yb) + yb;
    }
    return (value + 0.5f) / static_cast<float>(size * size);
}

std::vector<std::uint8_t> dither_picture(const fit_target& target, const color_plan& plan,
                                         dither_kind kind, std::vector<lab>* wanted) {
    // Only the diffusion kinds write to wanted; for the others it keeps whatever the caller had in
    // it.
    switch (kind) {
        case dither_kind::none: {
            std::vector<std::uint8_t> out(target.pixels.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<std::uint8_t>(nearest_allowed(
                    target.pixels[i], plan.regions[plan.region_of[i]], target.colors));
            }
            return out;
        }
        case dither_kind::bayer2:
            return ordered(target, plan, 2);
        case dither_kind::bayer4:
            return ordered(target, plan, 4);
        case dither_kind::bayer8:
            return ordered(target, plan, 8);
        case dither_kind::floyd_steinberg:
        case dither_kind::atkinson:
            return diffuse(target, plan, kind, wanted);
    }
    return {};
}

}  // namespace zarnit
