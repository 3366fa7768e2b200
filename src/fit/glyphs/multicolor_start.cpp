/*
 * Works out a starting multicolor character screen for a picture, given as each pixel's distances
 * to the palette's colours. A first entry point picks the three shared colours by alternating
 * searches that minimise the summed error of the cells. A second takes three shared colours,
 * decides for each cell whether it is hires or multicolor and which own colour it gets, then
 * dithers the whole screen under those choices and gathers equal glyphs into one. Both build the
 * same table of distances per pair of pixels, since a multicolor cell can only colour pixels two
 * at a time. The per-cell and per-candidate work runs as parallel tasks that each write only their
 * own slots, while the dithering and the glyph numbering go in order.
 */
#include "fit/glyphs/multicolor_start.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

#include "color/lab_color.h"
#include "common/c64.h"
#include "common/parallel_tasks.h"
#include "fit/glyphs/multicolor_glyph_choice.h"

namespace zarnit {
namespace {

// A multicolor pixel is two pixels wide, so an 8 x 8 cell has 4 * 8 = 32 pairs.
constexpr int pairs_per_cell = char_width / 2 * char_height;
using distances = std::array<float, palette_size>;

// Every cell's distances of its pairs of pixels to each colour, the two pixels summed.
struct pair_distances {
    int cells = 0;
    std::vector<distances> of_pair;  ///< cell after cell, pairs row by row

    const distances& at(int cell, int pair) const {
        return of_pair[static_cast<std::size_t>(cell) * pairs_per_cell + pair];
    }
};

// Index in the target of pixel (x, y) of a cell, with cells numbered row by row. In a picture 320
// wide there are 40 columns, so pixel (3, 2) of cell 41 is picture pixel (11, 10).
int cell_pixel(const fit_target& target, int cell, int x, int y) {
    int columns = target.width / char_width;
    return target.index(cell % columns * char_width + x, cell / columns * char_height + y);
}

// Summing the two pixels once here lets the searches below judge a pair with one lookup per colour
// instead of two. The sums cover the same pixels as the hires costs, so the two kinds of cell can
// be compared directly.
pair_distances distances_of_pairs(const fit_target& target) {
    pair_distances out;
    // The divisions count whole cells only. The picture's width and height must be multiples of
    // the cell size, because the diffusion later visits each pixel and looks up its cell by this
    // numbering.
    out.cells = target.width / char_width * (target.height / char_height);
    out.of_pair.resize(static_cast<std::size_t>(out.cells) * pairs_per_cell);
    run_tasks(out.cells, [&](int cell) {
        for (int y = 0; y < char_height; ++y) {
            for (int pair = 0; pair < char_width / 2; ++pair) {
                const auto& left =
                    target
                        .distance[static_cast<std::size_t>(cell_pixel(target, cell, 2 * pair, y))];
                const auto& right = target.distance[static_cast<std::size_t>(
                    cell_pixel(target, cell, 2 * pair + 1, y))];
                distances& sum = out.of_pair[static_cast<std::size_t>(cell) * pairs_per_cell +
                                             y * (char_width / 2) + pair];
                for (int c = 0; c < palette_size; ++c) {
                    sum[static_cast<std::size_t>(c)] =
                        left[static_cast<std::size_t>(c)] + right[static_cast<std::size_t>(c)];
                }
            }
        }
    });
    return out;
}

// The cell's least error as a hires cell over `background`, each pixel the nearer colour.
float hires_cell_cost(const fit_target& target, int cell, int background) {
    // The own colour is tried in turn and the first one seeds the minimum, so the zero here is
    // never compared.
    float best = 0;
    for (int own = 0; own < multicolor_own_colors; ++own) {
        float cost = 0;
        for (int y = 0; y < char_height; ++y) {
            for (int x = 0; x < char_width; ++x) {
                const auto& d =
                    target.distance[static_cast<std::size_t>(cell_pixel(target, cell, x, y))];
                cost += std::min(d[static_cast<std::size_t>(background)],
                                 d[static_cast<std::size_t>(own)]);
            }
        }
        best = own == 0 ? cost : std::min(best, cost);
    }
    return best;
}

// The cell's least error as a multicolor cell, over the possible own colours. The shared colours
// are the same for each own colour, so their nearest is found once per pair and each own colour
// then needs one comparison. With shared distances 5, 3 and 9 the pair costs 3 at most; an own
// colour at 2 lowers it to 2, one at 4 leaves it at 3.
float multicolor_cell_cost(const pair_distances& pairs, int cell,
                           const std::array<int, 3>& shared) {
    std::array<float, pairs_per_cell> nearest_shared{};
    for (int pair = 0; pair < pairs_per_cell; ++pair) {
        const distances& d = pairs.at(cell, pair);
        nearest_shared[static_cast<std::size_t>(pair)] = std::min(
            {d[static_cast<std::size_t>(shared[0])], d[static_cast<std::size_t>(shared[1])],
             d[static_cast<std::size_t>(shared[2])]});
    }
    float best = 0;
    for (int own = 0; own < multicolor_own_colors; ++own) {
        float cost = 0;
        for (int pair = 0; pair < pairs_per_cell; ++pair) {
            cost += std::min(nearest_shared[static_cast<std::size_t>(pair)],
                             pairs.at(cell, pair)[static_cast<std::size_t>(own)]);
        }
        best = own == 0 ? cost : std::min(best, cost);
    }
    return best;
}

// Error of the whole screen when each cell takes the better of its two kinds. The hires costs must
// have been computed over shared[0], or the two sides would assume different backgrounds.
double total_cost(const pair_distances& pairs, const std::vector<float>& hires_costs,
                  const std::array<int, 3>& shared) {
    double sum = 0;
    for (int cell = 0; cell < pairs.cells; ++cell) {
        sum += std::min(hires_costs[static_cast<std::size_t>(cell)],
                        multicolor_cell_cost(pairs, cell, shared));
    }
    return sum;
}

std::vector<float> hires_costs_over(const fit_target& target, int cells, int background) {
    std::vector<float> out(static_cast<std::size_t>(cells));
    run_tasks(cells, [&](int cell) {
        out[static_cast<std::size_t>(cell)] = hires_cell_cost(target, cell, background);
    });
    return out;
}

// The cheapest of the candidates, the first of equal ones.
template <typename Cost>
std::size_t cheapest(std::size_t count, Cost cost) {
    // The tasks call the cost function for several candidates at once, so it must only read what
    // it shares. Picking the minimum after all are done keeps the result independent of the order
    // in which tasks finish. The count must not be zero, as the result is used as an index.
    std::vector<double> costs(count);
    run_tasks(static_cast<int>(count), [&](int i) {
        costs[static_cast<std::size_t>(i)] = cost(static_cast<std::size_t>(i));
    });
    return static_cast<std::size_t>(std::min_element(costs.begin(), costs.end()) - costs.begin());
}

// The colour of `colors` nearest to `light`.
int nearest_of(const vec3& light, const int* colors, int count,
               const std::array<vec3, palette_size>& palette_light) {
    // The result is a position in the list, not a palette colour; callers store it directly as the
    // pixel's bit value. On equal distances the earlier position wins.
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

// Floyd-Steinberg error diffusion in linear light over the whole screen, each cell choosing
// among its own colours: single pixels in hires cells, pairs in multicolor cells.
std::vector<glyph_bits> diffused_bits(const fit_target& target, const std::array<int, 3>& shared,
                                      const std::vector<int>& color_of,
                                      const std::array<vec3, palette_size>& light) {
    int width = target.width;
    int height = target.height;
    int columns = width / char_width;
    // The wanted light of each pixel, which starts as the picture itself and gathers the errors of
    // pixels already decided.
    std::vector<vec3> wanted(target.pixels.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        linear_rgb l = lab_to_linear(target.pixels[i]);
        wanted[i] = {l.r, l.g, l.b};
    }
    // Error that would leave the picture at the left, right or bottom edge is dropped; without the
    // check on x it would land in a neighbouring row. The top needs no check, as error only moves
    // rightwards or down.
    auto spread = [&](int x, int y, float share, const vec3& error) {
        if (x >= 0 && x < width && y < height) {
            vec3& w = wanted[static_cast<std::size_t>(y) * width + x];
            w = w + share * error;
        }
    };
    std::vector<glyph_bits> bits(color_of.size());
    for (int y = 0; y < height; ++y) {
        // The step depends on the kind of cell, one pixel or two. Cells start at multiples of the
        // cell width, so a multicolor cell is always entered at an even column and its pairs never
        // straddle two cells.
        for (int x = 0; x < width;) {
            int cell = y / char_height * columns + x / char_width;
            int color = color_of[static_cast<std::size_t>(cell)];
            int row = y % char_height;
            int column = x % char_width;
            glyph_bits& cell_bits = bits[static_cast<std::size_t>(cell)];
            if (color & multicolor_cell_flag) {
                // The order gives the bit values: %00 to %10 are the shared colours and %11 the
                // own one. The remainder strips the flag from the stored colour, which needs the
                // flag to be a multiple of multicolor_own_colors.
                const int colors[4] = {shared[0], shared[1], shared[2],
                                       color % multicolor_own_colors};
                vec3 mean = 0.5f * (wanted[static_cast<std::size_t>(y) * width + x] +
                                    wanted[static_cast<std::size_t>(y) * width + x + 1]);
                // The error is measured from the clamped value, so whatever lies outside the
                // displayable range is discarded instead of building up across areas that no
                // colour can match.
                for (float& c : mean) {
                    c = std::clamp(c, 0.0f, 1.0f);
                }
                int value = nearest_of(mean, colors, 4, light);
                // The left pixel has the lower bit number but holds the high bit of the value.
                // Value 2 (%10) at row 1, column 2 sets bit 10 and leaves bit 11 clear.
                cell_bits |= static_cast<glyph_bits>(value >> 1) << (row * char_width + column);
                cell_bits |= static_cast<glyph_bits>(value & 1) << (row * char_width + column + 1);
                // The pair's error, both pixels' worth, spread over the neighbouring pairs.
                vec3 error = mean - light[static_cast<std::size_t>(colors[value])];
                // For a pair at x = 8 the shares go to pixels 10 and 11 on this row, and to 6 and
                // 7, 8 and 9, 10 and 11 on the next. Receiving pixels may belong to a hires cell,
                // which then uses them one by one.
                for (int i = 0; i < 2; ++i) {
                    spread(x + 2 + i, y, 7.0f / 16, error);
                    spread(x - 2 + i, y + 1, 3.0f / 16, error);
                    spread(x + i, y + 1, 5.0f / 16, error);
                    spread(x + 2 + i, y + 1, 1.0f / 16, error);
                }
                x += 2;
            } else {
                // Position 0 is the background, so the chosen position is itself the glyph's bit.
                const int colors[2] = {shared[0], color % multicolor_own_colors};
                vec3 value = wanted[static_cast<std::size_t>(y) * width + x];
                for (float& c : value) {
                    c = std::clamp(c, 0.0f, 1.0f);
                }
                int chosen = nearest_of(value, colors, 2, light);
                cell_bits |= static_cast<glyph_bits>(chosen) << (row * char_width + column);
                vec3 error = value - light[static_cast<std::size_t>(colors[chosen])];
                spread(x + 1, y, 7.0f / 16, error);
                spread(x - 1, y + 1, 3.0f / 16, error);
                spread(x, y + 1, 5.0f / 16, error);
                spread(x + 1, y + 1, 1.0f / 16, error);
                x += 1;
            }
        }
    }
    return bits;
}

}  // namespace

// Trying all triples is avoided by improving one part at a time: first the best pair for the
// current background, then the best background for that pair. The given background is only a
// starting point and may be replaced. The result can be a local optimum that depends on it.
std::array<int, 3> choose_multicolor_shared(const fit_target& target, int background) {
    pair_distances pairs = distances_of_pairs(target);
    std::vector<std::array<int, 2>> others;
    for (int a = 0; a < palette_size; ++a) {
        // Swapping the two colours does not change the cost, so each unordered pair is listed
        // once: 16 colours give 120 pairs.
        for (int b = a + 1; b < palette_size; ++b) {
            others.push_back({a, b});
        }
    }
    // The 0 and 1 are placeholders: the first search reads shared[0] only, and they serve just for
    // the comparison at the end of the pass.
    std::array<int, 3> shared = {background, 0, 1};
    constexpr int most_passes = 3;
    for (int pass = 0; pass < most_passes; ++pass) {
        std::array<int, 3> before = shared;
        // Computed anew in each pass, because the previous one may have changed the background.
        std::vector<float> hires_costs = hires_costs_over(target, pairs.cells, shared[0]);
        std::size_t best = cheapest(others.size(), [&](std::size_t i) {
            return total_cost(pairs, hires_costs, {shared[0], others[i][0], others[i][1]});
        });
        shared[1] = others[best][0];
        shared[2] = others[best][1];
        // Here the background itself varies, so each candidate needs the hires costs over its own
        // colour.
        std::vector<std::vector<float>> hires_of_background(palette_size);
        for (int c = 0; c < palette_size; ++c) {
            hires_of_background[static_cast<std::size_t>(c)] =
                hires_costs_over(target, pairs.cells, c);
        }
        shared[0] = static_cast<int>(cheapest(palette_size, [&](std::size_t c) {
            return total_cost(pairs, hires_of_background[c],
                              {static_cast<int>(c), shared[1], shared[2]});
        }));
        // A pass that changes nothing would repeat itself exactly, so the search stops early.
        if (shared == before) {
            break;
        }
    }
    return shared;
}

// Builds the screen in three steps: the undithered search settles each cell's kind and own colour,
// the diffusion draws the bits, and equal bits become one glyph. The number of glyphs is not
// limited here and can reach the number of cells. The light table must be linear RGB in palette
// order, as the diffusion compares it with linear light.
glyph_screen multicolor_start(const fit_target& target, const std::array<int, 3>& shared,
                              const std::array<vec3, palette_size>& light) {
    pair_distances pairs = distances_of_pairs(target);
    std::vector<glyph_bits> bits_of(static_cast<std::size_t>(pairs.cells));
    std::vector<int> color_of(static_cast<std::size_t>(pairs.cells));
    run_tasks(pairs.cells, [&](int cell) {
        float best_cost = 0;
        bool first = true;
        for (int own = 0; own < multicolor_own_colors; ++own) {
            // Hires: each pixel the nearer of the background and the own colour.
            glyph_bits bits = 0;
            float cost = 0;
            for (int y = 0; y < char_height; ++y) {
                for (int x = 0; x < char_width; ++x) {
                    const auto& d =
                        target.distance[static_cast<std::size_t>(cell_pixel(target, cell, x, y))];
                    float to_own = d[static_cast<std::size_t>(own)];
                    float to_background = d[static_cast<std::size_t>(shared[0])];
                    // A tie stays background, so an own colour equal to the background gives an
                    // empty glyph.
                    if (to_own < to_background) {
                        bits |= glyph_bits{1} << (y * char_width + x);
                    }
                    cost += std::min(to_own, to_background);
                }
            }
            if (first || cost < best_cost) {
                first = false;
                best_cost = cost;
                bits_of[static_cast<std::size_t>(cell)] = bits;
                color_of[static_cast<std::size_t>(cell)] = own;
            }
        }
        for (int own = 0; own < multicolor_own_colors; ++own) {
            // Multicolor: each pair the nearest of the four colours, %00 to %11.
            const std::array<int, 4> colors = {shared[0], shared[1], shared[2], own};
            glyph_bits bits = 0;
            float cost = 0;
            for (int pair = 0; pair < pairs_per_cell; ++pair) {
                const distances& d = pairs.at(cell, pair);
                int value = 0;
                for (int v = 1; v < 4; ++v) {
                    // The strict comparison keeps the lowest value among equally near colours, so
                    // a shared colour is preferred to an equal own colour.
                    if (d[static_cast<std::size_t>(colors[static_cast<std::size_t>(v)])] <
                        d[static_cast<std::size_t>(colors[static_cast<std::size_t>(value)])]) {
                        value = v;
                    }
                }
                cost += d[static_cast<std::size_t>(colors[static_cast<std::size_t>(value)])];
                int y = pair / (char_width / 2);
                int left = pair % (char_width / 2) * 2;
                bits |= static_cast<glyph_bits>(value >> 1) << (y * char_width + left);
                bits |= static_cast<glyph_bits>(value & 1) << (y * char_width + left + 1);
            }
            // The hires loop has already set the best cost, and multicolor must be strictly
            // cheaper, so a tie leaves the cell hires with its full horizontal resolution.
            if (cost < best_cost) {
                best_cost = cost;
                bits_of[static_cast<std::size_t>(cell)] = bits;
                color_of[static_cast<std::size_t>(cell)] = own | multicolor_cell_flag;
            }
        }
    });
    // Only the colours and kinds carry over from the search; the dithered bits replace the ones it
    // found.
    bits_of = diffused_bits(target, shared, color_of, light);
    glyph_screen screen;
    std::map<glyph_bits, int> known;
    for (int cell = 0; cell < pairs.cells; ++cell) {
        // The number offered is the next free one and is kept only if the bits are new. Cells with
        // bits A, B, A get glyphs 0, 1, 0. A hires and a multicolor cell with equal bits share a
        // glyph too, since the kind is stored with the cell's colour.
        auto [at, added] = known.try_emplace(bits_of[static_cast<std::size_t>(cell)],
                                             static_cast<int>(screen.glyphs.size()));
        if (added) {
            screen.glyphs.push_back(at->first);
        }
        screen.glyph_of.push_back(at->second);
        screen.color_of.push_back(color_of[static_cast<std::size_t>(cell)]);
    }
    return screen;
}

}  // namespace zarnit
