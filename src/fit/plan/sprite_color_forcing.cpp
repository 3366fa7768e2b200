/*
 * Edits a finished multicolor picture until no unwanted colour above the last listed shared one is
 * common to all its four-colour blocks. Each pass finds such an intruder, picks a block without it
 * and forces that block to four colours, updating the pixels and the block's plan region together.
 * Four-colour blocks are not touched again, so their common colours can only shrink and each pass
 * removes its intruder for good.
 */
#include "fit/plan/sprite_color_forcing.h"

#include <limits>

#include "cells/colorset.h"

namespace zarnit {
namespace {

struct block {
    std::vector<int> pixels;
    int region = 0;
};

// The picture's width and height must be whole multiples of the block's, as the inner loops run
// over the full block. The first pixel's region stands for the whole block.
std::vector<block> blocks_of(const color_plan& plan, const fit_target& target,
                             const fit_geometry& g) {
    int w = g.logical_cell_width();
    std::vector<block> blocks;
    for (int y0 = 0; y0 < target.height; y0 += g.cell_height) {
        for (int x0 = 0; x0 < target.width; x0 += w) {
            block b;
            for (int y = y0; y < y0 + g.cell_height; ++y) {
                for (int x = x0; x < x0 + w; ++x) {
                    b.pixels.push_back(target.index(x, y));
                }
            }
            b.region = plan.region_of[b.pixels.front()];
            blocks.push_back(std::move(b));
        }
    }
    return blocks;
}

colorset colors_in(const block& b, const std::vector<std::uint8_t>& logical) {
    colorset colors;
    for (int p : b.pixels) {
        colors.add(logical[p]);
    }
    return colors;
}

// Blocks with fewer than four colours have no say. With no four-colour block at all, every colour
// stays a candidate.
colorset common_colors(const std::vector<block>& blocks, const std::vector<std::uint8_t>& logical) {
    colorset candidates = colorset::all();
    for (const block& b : blocks) {
        colorset colors = colors_in(b, logical);
        if (colors.count() == 4) {
            candidates = candidates.intersected_with(colors);
        }
    }
    return candidates;
}

// Sums the error of painting the whole block in each colour that is neither shared nor avoided; -1
// means no such colour exists.
int best_own_color(const block& b, const fit_target& target, colorset shared, int avoid) {
    int best = -1;
    float best_cost = std::numeric_limits<float>::max();
    for (int c = 0; c < 16; ++c) {
        if (shared.contains(c) || c == avoid) {
            continue;
        }
        float cost = 0;
        for (int p : b.pixels) {
            cost += target.distance(p, c);
        }
        if (cost < best_cost) {
            best_cost = cost;
            best = c;
        }
    }
    return best;
}

// Gives the block at least one pixel of every colour of `wanted`, changing the pixels whose
// error grows least and never the last pixel of a colour.
void force_colors(const block& b, colorset wanted, std::vector<std::uint8_t>& logical,
                  const fit_target& target) {
    // The counts are taken afresh for each colour, because the previous round may have repainted a
    // pixel.
    for (int c : wanted.listing()) {
        std::array<int, 16> counts{};
        for (int p : b.pixels) {
            ++counts[logical[p]];
        }
        if (counts[c] > 0) {
            continue;
        }
        int chosen = -1;
        float best = std::numeric_limits<float>::max();
        for (int p : b.pixels) {
            int now = logical[p];
            float growth = target.distance(p, c) - target.distance(p, now);
            // A colour down to one pixel is left alone, or adding one colour would remove another.
            // If no colour has a pixel to spare, the wanted one stays missing and the caller's
            // recount notices.
            if (counts[now] > 1 && growth < best) {
                best = growth;
                chosen = p;
            }
        }
        if (chosen >= 0) {
            logical[chosen] = static_cast<std::uint8_t>(c);
        }
    }
}

}  // namespace

bool make_sprite_colors_found(std::vector<std::uint8_t>& logical, color_plan& plan,
                              const fit_target& target, const fit_geometry& geometry) {
    colorset shared;
    for (int c : plan.shared_colors) {
        shared.add(c);
    }
    // Needs at least one shared colour in the plan.
    int lowest = shared.listing().back();
    std::vector<block> blocks = blocks_of(plan, target, geometry);
    for (;;) {
        colorset candidates = common_colors(blocks, logical);
        int intruder = -1;
        for (int c : candidates.listing()) {
            if (!shared.contains(c) && c > lowest) {
                intruder = c;
                break;
            }
        }
        if (intruder < 0) {
            return true;
        }
        // The block that needs the fewest new colours, and whose own colour is not the
        // intruder.
        const block* pick = nullptr;
        int own = -1;
        int most = -1;
        for (const block& b : blocks) {
            colorset colors = colors_in(b, logical);
            // A block showing the intruder would keep it common, one with four colours already
            // counts, and one with under four pixels cannot show four.
            if (colors.contains(intruder) || colors.count() >= 4 || b.pixels.size() < 4) {
                continue;
            }
            const color_subset& region = plan.regions[b.region];
            int region_own = -1;
            for (int i = 0; i < region.count; ++i) {
                if (!shared.contains(region.colors[i])) {
                    region_own = region.colors[i];
                }
            }
            if (region_own == intruder) {
                continue;
            }
            if (colors.count() > most) {
                most = colors.count();
                pick = &b;
                // The region's own colour is kept if it has one, since the block's pixels may
                // already use it. On equal counts the earlier block stays picked.
                own = region_own >= 0 ? region_own : best_own_color(b, target, shared, intruder);
            }
        }
        if (!pick) {
            return false;
        }
        color_subset region;
        for (int c : shared.listing()) {
            region.add(c);
        }
        region.add(own);
        plan.regions[pick->region] = region;
        colorset wanted = shared;
        wanted.add(own);
        force_colors(*pick, wanted, logical, target);
        // Without exactly four colours the block would not count in common_colors and the intruder
        // would remain. On a false return, the edits made so far stay in logical and plan.
        if (colors_in(*pick, logical).count() != 4) {
            return false;
        }
    }
}

}  // namespace zarnit
