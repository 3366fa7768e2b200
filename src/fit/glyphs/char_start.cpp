/*
 * Picks the colours of a character screen and draws a first glyph for each cell. The target is
 * reduced to a table of costs, one per block and colour mix, and the colour searches read that
 * table instead of pixels. The colours found go to one dithering pass over the whole screen, which
 * writes glyph bits; cells with equal bits are then merged into one glyph. Colours must be settled
 * before the dithering starts, since error flows from cell to cell and depends on what the
 * neighbours can show. The entry points share no state: each builds its own table from the target.
 */
#include "fit/glyphs/char_start.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "color/lab_color.h"
#include "color/light_mix.h"
#include "common/c64.h"
#include "common/parallel_tasks.h"
#include "fit/glyphs/multicolor_glyph_choice.h"
#include "fit/plan/dither.h"

namespace zarnit {
namespace {

// The fit of the shared colours and of each cell's kind and colour judges every block of
// 2 x 2 pixels by its distance to the nearest colour or even mix of two colours that the cell
// may show: dithering shows mixes, so colours that mix to what a picture holds are worth as
// much as colours it holds.
constexpr int block_size = 2;
// With cells of 8 x 8 pixels this is 4 * 4 = 16 blocks.
constexpr int blocks_per_cell = (char_width / block_size) * (char_height / block_size);
// Unordered pairs with repetition: 16 colours give 16 * 17 / 2 = 136 mixes, with the plain colours
// among them as mixes of a colour with itself.
constexpr int mixes = palette_size * (palette_size + 1) / 2;
// A mix of two far colours shows as a pattern rather than as its mean: it costs this much of
// the two colours' distance on top.
constexpr float mix_penalty = 0.15f;

// `index` is symmetric, so two colours may be named in either order; `color` and `penalty` are
// read at the number it gives.
struct mix_table {
    std::array<std::array<int, palette_size>, palette_size> index{};
    std::array<lab, mixes> color{};
    std::array<float, mixes> penalty{};
};

// Numbers the pairs with a <= b in the order (0, 0), (0, 1) and so on, so `next` ends at `mixes`.
// A colour has no distance to itself and so no penalty, which lets plain colours compete with
// mixes in one table.
mix_table mixes_of(const fit_target& target) {
    mix_table out;
    int next = 0;
    for (int a = 0; a < palette_size; ++a) {
        for (int b = a; b < palette_size; ++b) {
            out.index[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] = next;
            out.index[static_cast<std::size_t>(b)][static_cast<std::size_t>(a)] = next;
            // The mean is taken of the light and then turned into Lab, because a fine pattern
            // blends by its light; the mean of two Lab values would be another colour.
            out.color[static_cast<std::size_t>(next)] =
                rgb_to_lab(mix_in_linear_light(target.colors_rgb[static_cast<std::size_t>(a)],
                                               target.colors_rgb[static_cast<std::size_t>(b)]));
            out.penalty[static_cast<std::size_t>(next)] =
                mix_penalty * delta_e76(target.colors[static_cast<std::size_t>(a)],
                                        target.colors[static_cast<std::size_t>(b)]);
            ++next;
        }
    }
    return out;
}

using block_costs = std::array<float, mixes>;

// Every cell's blocks' costs with every mix, cell after cell.
struct cell_blocks {
    int cells = 0;
    mix_table table;
    // Block 5 of cell 2 is entry 2 * 16 + 5 = 37.
    std::vector<block_costs> of_block;

    // `a` and `b` are bare palette numbers without the multicolor flag; a == b asks for the plain
    // colour.
    float cost(int cell, int block, int a, int b) const {
        return of_block[static_cast<std::size_t>(cell) * blocks_per_cell + block]
                       [static_cast<std::size_t>(
                           table.index[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)])];
    }
};

// `x` and `y` count from the cell's top left corner, and cells run row by row: with 40 columns,
// cell 41 is column 1 of row 1, so its corner is pixel (8, 8).
int cell_pixel(const fit_target& target, int cell, int x, int y) {
    int columns = target.width / char_width;
    return target.index(cell % columns * char_width + x, cell / columns * char_height + y);
}

// The costs are worked out once because the searches ask for the same blocks thousands of times. A
// task fills the entries of its own cell alone, so the vector needs its full size before the tasks
// start.
cell_blocks blocks_of(const fit_target& target) {
    cell_blocks out;
    out.cells = target.width / char_width * (target.height / char_height);
    out.table = mixes_of(target);
    out.of_block.resize(static_cast<std::size_t>(out.cells) * blocks_per_cell);
    run_tasks(out.cells, [&](int cell) {
        for (int block = 0; block < blocks_per_cell; ++block) {
            // Blocks run row by row within the cell: block 5 gives left = 5 % 4 * 2 = 2 and top =
            // 5 / 4 * 2 = 2.
            int left = block % (char_width / block_size) * block_size;
            int top = block / (char_width / block_size) * block_size;
            lab mean;
            for (int y = 0; y < block_size; ++y) {
                for (int x = 0; x < block_size; ++x) {
                    const lab& p = target.pixels[static_cast<std::size_t>(
                        cell_pixel(target, cell, left + x, top + y))];
                    // The 4 is the number of pixels in a block and has to follow `block_size` if
                    // that changes.
                    mean.l += p.l / 4;
                    mean.a += p.a / 4;
                    mean.b += p.b / 4;
                }
            }
            block_costs& costs =
                out.of_block[static_cast<std::size_t>(cell) * blocks_per_cell + block];
            for (int m = 0; m < mixes; ++m) {
                // A mix wins over a plain colour where it is nearer by more than its penalty: for
                // two colours 40 apart that is 0.15 * 40 = 6.
                costs[static_cast<std::size_t>(m)] =
                    delta_e76(mean, out.table.color[static_cast<std::size_t>(m)]) +
                    out.table.penalty[static_cast<std::size_t>(m)];
            }
        }
    });
    return out;
}

// The cell's cost as a hires cell of its own colour `own` over `background`.
float hires_cost(const cell_blocks& blocks, int cell, int background, int own) {
    // The choice among the two colours and their mix is made block by block, so one cell can use
    // all three. No glyph is drawn here; the sum tells how well the two colours could serve the
    // cell. `own` may equal `background`, which then costs what a plain cell would.
    float cost = 0;
    for (int block = 0; block < blocks_per_cell; ++block) {
        cost += std::min({blocks.cost(cell, block, background, background),
                          blocks.cost(cell, block, own, own),
                          blocks.cost(cell, block, background, own)});
    }
    return cost;
}

// The cell's cost as a multicolor cell of its own colour `own`, given each block's least
// cost with the shared colours alone.
float multicolor_cost(const cell_blocks& blocks, int cell, const std::array<int, 3>& shared,
                      const std::array<float, blocks_per_cell>& shared_only, int own) {
    // Four colours make ten mixes. The six of shared colours alone are already folded into
    // `shared_only`, so just the four with `own` are looked up here.
    float cost = 0;
    for (int block = 0; block < blocks_per_cell; ++block) {
        cost += std::min(
            {shared_only[static_cast<std::size_t>(block)], blocks.cost(cell, block, own, own),
             blocks.cost(cell, block, own, shared[0]), blocks.cost(cell, block, own, shared[1]),
             blocks.cost(cell, block, own, shared[2])});
    }
    return cost;
}

// Takes the cheapest of the six mixes of the three shared colours for each block. This does not
// depend on the own colour, so best_cell asks for it once and reuses it for each own colour it
// tries.
std::array<float, blocks_per_cell> shared_only_costs(const cell_blocks& blocks, int cell,
                                                     const std::array<int, 3>& shared) {
    std::array<float, blocks_per_cell> out{};
    for (int block = 0; block < blocks_per_cell; ++block) {
        float best = blocks.cost(cell, block, shared[0], shared[0]);
        for (int a = 0; a < 3; ++a) {
            for (int b = a; b < 3; ++b) {
                best = std::min(best, blocks.cost(cell, block, shared[static_cast<std::size_t>(a)],
                                                  shared[static_cast<std::size_t>(b)]));
            }
        }
        out[static_cast<std::size_t>(block)] = best;
    }
    return out;
}

// The cell's least cost as either kind with any own colour, and the colour RAM value of it.
std::pair<float, int> best_cell(const cell_blocks& blocks, int cell,
                                const std::array<int, 3>& shared, float hires_best,
                                int hires_color) {
    // The hires result comes from the caller because it depends on the background but not on the
    // other two shared colours. It is the cost to beat, so a tie leaves the cell hires.
    std::array<float, blocks_per_cell> shared_only = shared_only_costs(blocks, cell, shared);
    float best = hires_best;
    int color = hires_color;
    for (int own = 0; own < multicolor_own_colors; ++own) {
        float cost = multicolor_cost(blocks, cell, shared, shared_only, own);
        if (cost < best) {
            best = cost;
            // Own colour 5 becomes 5 | 8 = 13 in a multicolor cell and stays 5 in a hires one, so
            // the value alone tells the kind.
            color = own | multicolor_cell_flag;
        }
    }
    return {best, color};
}

// Every cell's best hires cost over `background`, and its own colour.
std::vector<std::pair<float, int>> best_hires(const cell_blocks& blocks, int background) {
    std::vector<std::pair<float, int>> out(static_cast<std::size_t>(blocks.cells));
    run_tasks(blocks.cells, [&](int cell) {
        std::pair<float, int> best = {0.0f, 0};
        // Hires cells are held to these few own colours too, because the next bit of colour RAM
        // marks a multicolor cell.
        for (int own = 0; own < multicolor_own_colors; ++own) {
            float cost = hires_cost(blocks, cell, background, own);
            // The first colour is taken whatever it costs, so the 0 that `best` starts with is not
            // mistaken for a cost.
            if (own == 0 || cost < best.first) {
                best = {cost, own};
            }
        }
        out[static_cast<std::size_t>(cell)] = best;
    });
    return out;
}

// Runs on one thread, as its callers already spread their candidates over tasks through
// cheapest().
double total_cost(const cell_blocks& blocks, const std::vector<std::pair<float, int>>& hires,
                  const std::array<int, 3>& shared) {
    double sum = 0;
    for (int cell = 0; cell < blocks.cells; ++cell) {
        const auto& h = hires[static_cast<std::size_t>(cell)];
        sum += best_cell(blocks, cell, shared, h.first, h.second).first;
    }
    return sum;
}

// The cheapest of the candidates, the first of equal ones.
template <typename Cost>
std::size_t cheapest(std::size_t count, Cost cost) {
    // Each task writes its own slot and the minimum is looked for afterwards, so the winner does
    // not depend on which task ends first. `count` must be above zero for the result to be a valid
    // index.
    std::vector<double> costs(count);
    run_tasks(static_cast<int>(count), [&](int i) {
        costs[static_cast<std::size_t>(i)] = cost(static_cast<std::size_t>(i));
    });
    return static_cast<std::size_t>(std::min_element(costs.begin(), costs.end()) - costs.begin());
}

// The colour of `colors` nearest to `light`.
int nearest_of(const vec3& light, const int* colors, int count,
               const std::array<vec3, palette_size>& palette_light) {
    // The result is a position in `colors`, not a palette number: diffused_bits writes it into the
    // glyph as it is. Equal distances go to the earlier position, and `count` must be at least
    // one.
    int best = 0;
    float best_distance = 0;
    for (int i = 0; i < count; ++i) {
        vec3 d = light - palette_light[static_cast<std::size_t>(colors[i])];
        float distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (i == 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// The colours a cell shows: two for single pixels (a bit each), or four for pairs (two bits).
struct cell_palette {
    bool pairs = false;
    // The position is the bit pattern that shows the colour: 0 and 1 in a hires cell, 00 to 11 in
    // a multicolor cell. Reordering the entries would change what finished glyphs display. Hires
    // cells leave the last two unused.
    std::array<int, 4> colors{};
};

std::vector<cell_palette> multicolor_palettes(const std::array<int, 3>& shared,
                                              const std::vector<int>& color_of) {
    std::vector<cell_palette> out;
    for (int color : color_of) {
        // The remainder strips the multicolor flag: 13 % 8 = 5, while a hires 5 stays 5.
        int own = color % multicolor_own_colors;
        if (color & multicolor_cell_flag) {
            out.push_back({true, {shared[0], shared[1], shared[2], own}});
        } else {
            out.push_back({false, {shared[0], own, 0, 0}});
        }
    }
    return out;
}

// The Bayer matrix's size of an ordered dither; 0 for the others.
int bayer_size(dither_kind kind) {
    // diffused_bits takes the 0 as the sign to choose the nearest colour instead of asking for a
    // threshold.
    switch (kind) {
        case dither_kind::bayer2:
            return 2;
        case dither_kind::bayer4:
            return 4;
        case dither_kind::bayer8:
            return 8;
        default:
            return 0;
    }
}

// Ordered dithering of one pixel (or pair): of the two colours whose mix in linear light
// comes nearest to `value`, the threshold chooses the one this place shows.
int ordered_choice(const vec3& value, const int* colors, int count, float threshold,
                   const std::array<vec3, palette_size>& light) {
    // The nearest plain colour with mix 0 is the start. A pair replaces it by coming strictly
    // nearer to the value; otherwise a threshold of 0 or more picks `first` everywhere.
    int first = nearest_of(value, colors, count, light);
    int second = first;
    float mix = 0;
    vec3 d = value - light[static_cast<std::size_t>(colors[first])];
    float best = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    for (int a = 0; a < count; ++a) {
        for (int b = a + 1; b < count; ++b) {
            const vec3& ca = light[static_cast<std::size_t>(colors[a])];
            vec3 ab = light[static_cast<std::size_t>(colors[b])] - ca;
            float length2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
            // Two entries may hold the same colour, such as an own colour equal to a shared one.
            // Their line has no length, and the projection below would divide by zero.
            if (length2 <= 0) {
                continue;
            }
            vec3 m = value - ca;
            // The point nearest to the value on the line from a to b, kept between the two. For
            // black, white and a grey of 0.25 in linear light it is 0.75 / 3 = 0.25.
            float t =
                std::clamp((m[0] * ab[0] + m[1] * ab[1] + m[2] * ab[2]) / length2, 0.0f, 1.0f);
            vec3 off = m - t * ab;
            float cost = off[0] * off[0] + off[1] * off[1] + off[2] * off[2];
            if (cost < best) {
                best = cost;
                first = a;
                second = b;
                mix = t;
            }
        }
    }
    // With a mix of 0.25, the places whose threshold is below 0.25 show the second colour, a
    // quarter of them if thresholds are spread evenly from 0 to 1.
    return threshold < mix ? second : first;
}

// Error diffusion (Floyd-Steinberg or Atkinson) in linear light over the whole screen, or
// ordered dithering, or none, each cell choosing among its own colours: single pixels in
// hires cells, pairs in multicolor cells.
std::vector<glyph_bits> diffused_bits(const fit_target& target,
                                      const std::vector<cell_palette>& palettes,
                                      const std::array<vec3, palette_size>& light,
                                      dither_kind dither) {
    int ordered_size = bayer_size(dither);
    bool atkinson = dither == dither_kind::atkinson;
    bool spreads = dither == dither_kind::floyd_steinberg || atkinson;
    int width = target.width;
    int height = target.height;
    int columns = width / char_width;
    // A working copy, since errors are added to pixels that are still to come and the target must
    // stay as it is.
    std::vector<vec3> wanted(target.pixels.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        linear_rgb l = lab_to_linear(target.pixels[i]);
        wanted[i] = {l.r, l.g, l.b};
    }
    auto spread = [&](int x, int y, float share, const vec3& error) {
        // Error falling off the left, right or bottom edge is dropped; `y` needs no lower check
        // because no share goes upwards. With ordered dithering or none, `spreads` is false and
        // the calls below do nothing.
        if (spreads && x >= 0 && x < width && y < height) {
            vec3& w = wanted[static_cast<std::size_t>(y) * width + x];
            w = w + share * error;
        }
    };
    std::vector<glyph_bits> bits(palettes.size());
    // This runs on one thread, from the top and left to right, because a pixel's choice depends on
    // the error left by those before it.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width;) {
            int cell = y / char_height * columns + x / char_width;
            const cell_palette& palette = palettes[static_cast<std::size_t>(cell)];
            const int* colors = palette.colors.data();
            int row = y % char_height;
            int column = x % char_width;
            glyph_bits& cell_bits = bits[static_cast<std::size_t>(cell)];
            if (palette.pairs) {
                // The two pixels may hold different errors, as a hires neighbour hands them out
                // singly, so the pair has to match their mean. A cell is entered at its column 0
                // and left after whole pairs, which keeps x + 1 inside it.
                vec3 mean = 0.5f * (wanted[static_cast<std::size_t>(y) * width + x] +
                                    wanted[static_cast<std::size_t>(y) * width + x + 1]);
                // Added error can push a value out of the range that colours can show. Clamping
                // before the new error is taken drops the excess, so it does not pile up across an
                // area the palette cannot reach.
                for (float& c : mean) {
                    c = std::clamp(c, 0.0f, 1.0f);
                }
                // The matrix is stepped by x / 2, so a pair counts as one place of the pattern.
                int value = ordered_size > 0
                                ? ordered_choice(mean, colors, 4,
                                                 bayer_threshold(ordered_size, x / 2, y), light)
                                : nearest_of(mean, colors, 4, light);
                // The pattern's high bit goes to the left pixel: value 2 sets the bit at `column`
                // and leaves the next one clear. Bit 0 of a glyph is its top left pixel.
                cell_bits |= static_cast<glyph_bits>(value >> 1) << (row * char_width + column);
                cell_bits |= static_cast<glyph_bits>(value & 1) << (row * char_width + column + 1);
                // The pair's error, both pixels' worth, spread over the neighbouring pairs.
                vec3 error = mean - light[static_cast<std::size_t>(colors[value])];
                // Both pixels hand on a full share: with Floyd-Steinberg an error of 0.16 gives
                // 0.07 to each pixel of the next pair and 0.03, 0.05 and 0.01 to those below, 0.16
                // in sum.
                for (int i = 0; i < 2; ++i) {
                    if (atkinson) {
                        // An eighth of the error to each of six pairs: 2/8 of it is lost.
                        for (auto [dx, dy] :
                             {std::pair{2, 0}, {4, 0}, {-2, 1}, {0, 1}, {2, 1}, {0, 2}}) {
                            spread(x + dx + i, y + dy, 1.0f / 8, error);
                        }
                        continue;
                    }
                    spread(x + 2 + i, y, 7.0f / 16, error);
                    spread(x - 2 + i, y + 1, 3.0f / 16, error);
                    spread(x + i, y + 1, 5.0f / 16, error);
                    spread(x + 2 + i, y + 1, 1.0f / 16, error);
                }
                x += 2;
            } else {
                vec3 value = wanted[static_cast<std::size_t>(y) * width + x];
                for (float& c : value) {
                    c = std::clamp(c, 0.0f, 1.0f);
                }
                int chosen = ordered_size > 0
                                 ? ordered_choice(value, colors, 2,
                                                  bayer_threshold(ordered_size, x, y), light)
                                 : nearest_of(value, colors, 2, light);
                cell_bits |= static_cast<glyph_bits>(chosen) << (row * char_width + column);
                vec3 error = value - light[static_cast<std::size_t>(colors[chosen])];
                // The shares are those of the pairs, in steps of one pixel. If the next cell is
                // multicolor, its pair takes the error in through one of its pixels, so its mean
                // moves by half of it.
                if (atkinson) {
                    for (auto [dx, dy] :
                         {std::pair{1, 0}, {2, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 2}}) {
                        spread(x + dx, y + dy, 1.0f / 8, error);
                    }
                } else {
                    spread(x + 1, y, 7.0f / 16, error);
                    spread(x - 1, y + 1, 3.0f / 16, error);
                    spread(x, y + 1, 5.0f / 16, error);
                    spread(x + 1, y + 1, 1.0f / 16, error);
                }
                x += 1;
            }
        }
    }
    return bits;
}

// Cells of the same bits share a glyph.
glyph_screen screen_of_bits(const std::vector<glyph_bits>& bits_of,
                            const std::vector<int>& color_of) {
    // Glyphs are numbered by first appearance: bits A, B, A give glyph_of 0, 1, 0. Hires and
    // multicolor cells may share a glyph, as the kind sits in `color_of`. `background_of` stays
    // empty.
    glyph_screen screen;
    std::map<glyph_bits, int> known;
    for (std::size_t cell = 0; cell < bits_of.size(); ++cell) {
        // The number offered is the glyph count before the insertion. It is used if the bits are
        // new; otherwise `at` leads to the number given earlier.
        auto [at, added] = known.try_emplace(bits_of[cell], static_cast<int>(screen.glyphs.size()));
        if (added) {
            screen.glyphs.push_back(at->first);
        }
        screen.glyph_of.push_back(at->second);
        screen.color_of.push_back(color_of[cell]);
    }
    return screen;
}

// Every cell's least hires cost over each background, with any foreground: by background,
// cell after cell, the cost and the foreground.
std::vector<std::vector<std::pair<float, int>>> hires_by_background(const cell_blocks& blocks) {
    std::vector<std::vector<std::pair<float, int>>> out(palette_size);
    for (int background = 0; background < palette_size; ++background) {
        auto& costs = out[static_cast<std::size_t>(background)];
        costs.resize(static_cast<std::size_t>(blocks.cells));
        run_tasks(blocks.cells, [&](int cell) {
            std::pair<float, int> best = {0.0f, 0};
            // Unlike in best_hires the foreground may be any palette colour, as no bit is needed
            // here to mark a multicolor cell.
            for (int own = 0; own < palette_size; ++own) {
                float cost = hires_cost(blocks, cell, background, own);
                if (own == 0 || cost < best.first) {
                    best = {cost, own};
                }
            }
            costs[static_cast<std::size_t>(cell)] = best;
        });
    }
    return out;
}

// A background given twice does not change a cell's minimum, which the greedy start in ecm_start
// relies on.
double ecm_total(const std::vector<std::vector<std::pair<float, int>>>& costs,
                 const std::array<int, 4>& backgrounds) {
    double sum = 0;
    for (std::size_t cell = 0; cell < costs[0].size(); ++cell) {
        float best = costs[static_cast<std::size_t>(backgrounds[0])][cell].first;
        for (int b : backgrounds) {
            best = std::min(best, costs[static_cast<std::size_t>(b)][cell].first);
        }
        sum += best;
    }
    return sum;
}

}  // namespace

// The foregrounds need no search of their own: the table already holds the best one for each cell
// and background, so a set of four backgrounds is scored by lookups.
ecm_start_screen ecm_start(const fit_target& target, const std::array<vec3, palette_size>& light,
                           dither_kind dither) {
    cell_blocks blocks = blocks_of(target);
    auto costs = hires_by_background(blocks);
    // The four backgrounds: the best one, then each next the one that helps most, then each
    // in turn changed for the best other colour until none changes.
    std::array<int, 4> backgrounds{};
    for (int chosen = 0; chosen < 4; ++chosen) {
        double best = std::numeric_limits<double>::max();
        for (int c = 0; c < palette_size; ++c) {
            // Looks at the places filled so far, so the 0 in the open ones does not rule out
            // colour 0.
            if (std::find(backgrounds.begin(), backgrounds.begin() + chosen, c) !=
                backgrounds.begin() + chosen) {
                continue;
            }
            std::array<int, 4> trial = backgrounds;
            // The open places take the candidate too. Left at 0, they would count colour 0 as a
            // background and distort the comparison.
            for (int i = chosen; i < 4; ++i) {
                trial[static_cast<std::size_t>(i)] = c;
            }
            double cost = ecm_total(costs, trial);
            if (cost < best) {
                best = cost;
                backgrounds[static_cast<std::size_t>(chosen)] = c;
            }
        }
    }
    // A swap is made when it lowers the total, so no earlier set of backgrounds can return, and as
    // there are finitely many sets the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < backgrounds.size(); ++i) {
            double now = ecm_total(costs, backgrounds);
            for (int c = 0; c < palette_size; ++c) {
                if (std::find(backgrounds.begin(), backgrounds.end(), c) != backgrounds.end()) {
                    continue;
                }
                std::array<int, 4> trial = backgrounds;
                trial[i] = c;
                double cost = ecm_total(costs, trial);
                if (cost < now) {
                    // Later candidates for this place must beat the best swap so far, not the
                    // background it began with.
                    now = cost;
                    backgrounds = trial;
                    changed = true;
                }
            }
        }
    }
    ecm_start_screen out;
    out.backgrounds = backgrounds;
    std::vector<cell_palette> palettes;
    std::vector<int> color_of;
    for (int cell = 0; cell < blocks.cells; ++cell) {
        int best = 0;
        // Repeats the choice that ecm_total scored, now keeping which background won; the earlier
        // of equal ones stays.
        for (int i = 1; i < 4; ++i) {
            if (costs[static_cast<std::size_t>(backgrounds[static_cast<std::size_t>(i)])]
                     [static_cast<std::size_t>(cell)]
                         .first <
                costs[static_cast<std::size_t>(backgrounds[static_cast<std::size_t>(best)])]
                     [static_cast<std::size_t>(cell)]
                         .first) {
                best = i;
            }
        }
        int background = backgrounds[static_cast<std::size_t>(best)];
        int own =
            costs[static_cast<std::size_t>(background)][static_cast<std::size_t>(cell)].second;
        palettes.push_back({false, {background, own, 0, 0}});
        color_of.push_back(own);
        out.screen.background_of.push_back(background);
    }
    // The assignment below replaces the whole screen with one that has no backgrounds, so the list
    // is moved out before it and put back after.
    std::vector<int> background_of = std::move(out.screen.background_of);
    out.screen = screen_of_bits(diffused_bits(target, palettes, light, dither), color_of);
    out.screen.background_of = std::move(background_of);
    return out;
}

// Alternates between the best pair for a fixed background and the best background for that pair.
// Once the first pair is found, each step has the present colours among its candidates, so the
// total cannot rise. The result may still be a local best.
std::array<int, 3> choose_multicolor_shared(const fit_target& target, int background) {
    cell_blocks blocks = blocks_of(target);
    // The 0 and 1 are fillers: the first pair search overwrites them before a cost is computed, so
    // `background` may equal one of them.
    std::array<int, 3> shared = {background, 0, 1};
    constexpr int most_passes = 3;
    for (int pass = 0; pass < most_passes; ++pass) {
        std::array<int, 3> before = shared;
        std::vector<std::array<int, 2>> others;
        for (int a = 0; a < palette_size; ++a) {
            for (int b = a + 1; b < palette_size; ++b) {
                // Keeps the three colours different. With 16 colours and one taken, 15 * 14 / 2 =
                // 105 pairs are left.
                if (a != shared[0] && b != shared[0]) {
                    others.push_back({a, b});
                }
            }
        }
        // One table serves all the pairs, since hires cells show the background but not the other
        // two shared colours.
        std::vector<std::pair<float, int>> hires = best_hires(blocks, shared[0]);
        std::size_t best = cheapest(others.size(), [&](std::size_t i) {
            return total_cost(blocks, hires, {shared[0], others[i][0], others[i][1]});
        });
        shared[1] = others[best][0];
        shared[2] = others[best][1];
        // Filled before the comparison, as best_hires starts tasks itself and the costs below are
        // computed inside tasks.
        std::vector<std::vector<std::pair<float, int>>> hires_of_background;
        for (int c = 0; c < palette_size; ++c) {
            hires_of_background.push_back(best_hires(blocks, c));
        }
        int chosen = static_cast<int>(cheapest(palette_size, [&](std::size_t c) {
            // The largest double keeps a colour of the pair from winning as background too.
            if (static_cast<int>(c) == shared[1] || static_cast<int>(c) == shared[2]) {
                return std::numeric_limits<double>::max();
            }
            return total_cost(blocks, hires_of_background[c],
                              {static_cast<int>(c), shared[1], shared[2]});
        }));
        shared[0] = chosen;
        // After a pass without change, the next would repeat the same searches with the same
        // result.
        if (shared == before) {
            break;
        }
    }
    return shared;
}

// Settles kind and own colour from the block costs, then draws with them. `shared` must come in
// the order background, $D022, $D023, because the position becomes the bit pattern.
glyph_screen multicolor_start(const fit_target& target, const std::array<int, 3>& shared,
                              const std::array<vec3, palette_size>& light, dither_kind dither) {
    cell_blocks blocks = blocks_of(target);
    std::vector<std::pair<float, int>> hires = best_hires(blocks, shared[0]);
    std::vector<int> color_of(static_cast<std::size_t>(blocks.cells));
    run_tasks(blocks.cells, [&](int cell) {
        const auto& h = hires[static_cast<std::size_t>(cell)];
        color_of[static_cast<std::size_t>(cell)] =
            best_cell(blocks, cell, shared, h.first, h.second).second;
    });
    // The colour RAM values serve twice: split into kind and colour for the dithering, and stored
    // in the screen with the flag still in place.
    std::vector<glyph_bits> bits_of =
        diffused_bits(target, multicolor_palettes(shared, color_of), light, dither);
    return screen_of_bits(bits_of, color_of);
}

}  // namespace zarnit
