#include "fit/target/fit_target.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/float_lanes.h"
#include "common/parallel_tasks.h"

namespace zarnit {
namespace {

// Calls `each` for every pixel index below `n`, in blocks worked on side by side.
template <typename Each>
void in_pixel_blocks(std::size_t n, Each each) {
    constexpr std::size_t block = 8192;
    run_tasks(static_cast<int>((n + block - 1) / block), [&](int b) {
        std::size_t end = std::min(n, (static_cast<std::size_t>(b) + 1) * block);
        for (std::size_t i = static_cast<std::size_t>(b) * block; i < end; ++i) {
            each(i);
        }
    });
}

// Four colours' distances at once. Each lane works as delta_e76 does, so the distances are
// exactly its.
using lanes = float_lanes;

// The palette's colours a channel at a time, four colours to a lane group.
struct palette_lanes {
    std::array<lanes, 4> l;
    std::array<lanes, 4> a;
    std::array<lanes, 4> b;
};

palette_lanes lanes_of(const std::array<lab, 16>& colors) {
    palette_lanes out{};
    for (int c = 0; c < 16; ++c) {
        out.l[c / 4][c % 4] = colors[c].l;
        out.a[c / 4][c % 4] = colors[c].a;
        out.b[c / 4][c % 4] = colors[c].b;
    }
    return out;
}

// The distances of a pixel are worked out apart from the search for the nearest, so that the
// compiler can compute several colours at once; the nearest is the first of the least.
// Up to this many pixels the distances are kept.
constexpr std::size_t most_pixels_with_kept_distances = 512 * 512;

void find_nearest(fit_target& target) {
    std::size_t n = target.pixels.size();
    target.nearest.resize(n);
    bool keep = n <= most_pixels_with_kept_distances;
    target.distance_table.resize(keep ? n : 0);
    const palette_lanes palette = lanes_of(target.colors);
    in_pixel_blocks(n, [&](std::size_t i) {
        lab p = target.pixels[i];
        std::array<float, 16> d;
        for (int group = 0; group < 4; ++group) {
            lanes dl = p.l - palette.l[group];
            lanes da = p.a - palette.a[group];
            lanes db = p.b - palette.b[group];
            lanes distance = square_root(dl * dl + da * da + db * db);
            std::memcpy(&d[static_cast<std::size_t>(group) * 4], &distance, sizeof distance);
        }
        int best = 0;
        float least = d[0];  // d[best], kept out of memory
        for (int c = 1; c < 16; ++c) {
            if (d[c] < least) {
                least = d[c];
                best = c;
            }
        }
        target.nearest[i] = static_cast<std::uint8_t>(best);
        if (keep) {
            target.distance_table[i].to = d;
        }
    });
}

}  // namespace

fit_target make_target(const rgb_image& scaled) {
    return make_target(scaled, display_palette_colors(display_palette::zarnit));
}

fit_target make_target(const rgb_image& scaled, const std::array<rgb, 16>& shown) {
    fit_target target;
    target.width = scaled.width;
    target.height = scaled.height;
    target.colors_rgb = shown;
    target.colors = lab_of(shown);
    target.pixels.resize(scaled.pixels.size());
    in_pixel_blocks(scaled.pixels.size(),
                    [&](std::size_t i) { target.pixels[i] = rgb_to_lab(scaled.pixels[i]); });
    find_nearest(target);
    return target;
}

void retarget(fit_target& target, const std::vector<lab>& wanted, const fit_target& like) {
    target.width = like.width;
    target.height = like.height;
    target.colors_rgb = like.colors_rgb;
    target.colors = like.colors;
    target.pixels = wanted;
    find_nearest(target);
}

}  // namespace zarnit
