/*
 * Fits glyphs, glyph numbers and colours to a wanted picture, judged by blurred light. The work
 * goes in rounds: a round_state is built from the screen as it stands and turns cells into cost
 * terms, against which the screen is then improved. With those terms, the cost of a glyph in a
 * cell is one inner product, so many pairs can be compared. The terms describe the screen they
 * came from, so a new state is needed once cells have changed. choose_glyphs may drop and redraw
 * glyphs, while assign_glyphs keeps the shapes and judges its finalists by CIEDE2000.
 */
#include "fit/glyphs/glyph_choice.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "color/gaussian_weights.h"
#include "color/lab_color.h"
#include "common/c64.h"
#include "common/parallel_tasks.h"
#include "fit/glyphs/cell_window.h"

namespace zarnit {
namespace {

using cell_window::reach;
using cell_window::window;
using cell_window::window_pixels;
using cell_window::window_values;

// A glyph as the cost needs it: its blurred coverage and that squared, side by side.
using glyph_terms = std::array<float, 2 * window_pixels>;
// A cell's part of the cost: per window pixel the factor of the coverage, then of its square.
using cell_terms = glyph_terms;

// Stands for "nothing measured yet": a real cost is expected to be lower and replace it.
constexpr float no_cost = std::numeric_limits<float>::max();

// Adds the blur's footprint of 5 x 5 weights for each set bit. The window extends `reach` pixels
// past the cell on all sides, so the light a glyph spills into its neighbours is counted too. The
// product of two weights matches the row and column passes of blurred_light.
window_values blurred_glyph(glyph_bits bits, const std::array<float, 5>& w) {
    window_values out{};
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            if (!((bits >> (y * char_width + x)) & 1)) {
                continue;
            }
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    out[(y + reach + dy) * window + x + reach + dx] +=
                        w[dy + reach] * w[dx + reach];
                }
            }
        }
    }
    return out;
}

// A window pixel's error is |rest + c * step|^2 for coverage c, which is a constant plus a part in
// c and a part in c^2. With c and c^2 stored side by side, the cost becomes an inner product with
// the cell's terms.
glyph_terms terms_of_glyph(glyph_bits bits, const std::array<float, 5>& w) {
    window_values covered = blurred_glyph(bits, w);
    glyph_terms out{};
    for (int p = 0; p < window_pixels; ++p) {
        out[p] = covered[p];
        out[window_pixels + p] = covered[p] * covered[p];
    }
    return out;
}

// Four floats at once; the compiler maps this onto the machine's vector registers.
using lanes = float __attribute__((vector_size(16)));

// Copying by memcpy accepts any float's address, where reading through a pointer to `lanes` would
// need 16-byte alignment.
lanes load(const float* at) {
    lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The costs' inner product, the most of the glyph choice's time: two sums of four lanes
// each, always added in the same order.
float dot(const glyph_terms& a, const glyph_terms& b) {
    // The loop takes eight floats a step and has no tail, so another size would make it read past
    // the end.
    static_assert(std::tuple_size_v<glyph_terms> % 8 == 0);
    lanes first{};
    lanes second{};
    for (std::size_t i = 0; i < a.size(); i += 8) {
        first += load(&a[i]) * load(&b[i]);
        second += load(&a[i + 4]) * load(&b[i + 4]);
    }
    lanes sum = first + second;
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}

float dot3(const vec3& a, const vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The seen error of every cell's window with the cell's own colour taken out, and how a
// change of light shows there: what every cost of the round is measured against.
class round_state {
public:
    // Keeps a reference to `target`, which must outlive the state, but copies the backgrounds. The
    // glyph numbers and colours of `screen` may therefore change while the state is still in use.
    round_state(const glyph_target& target, const glyph_screen& screen)
        : target_(target), backgrounds_(screen.background_of) {
        shown_ = blurred_screen_light(target, screen);
        const std::vector<vec3>& shown = shown_;
        change_ = seen_changes(target.wanted, shown, target.width, target.height);
        int cells = static_cast<int>(screen.glyph_of.size());
        seen_rest_.resize(static_cast<std::size_t>(cells));
        std::array<float, 5> w = glyph_blur_weights();
        run_tasks(cells, [&](int cell) {
            window_values covered =
                blurred_glyph(screen.glyphs[static_cast<std::size_t>(screen.glyph_of[cell])], w);
            vec3 own = foreground_step(cell, screen.color_of[cell]);
            auto& rest = seen_rest_[static_cast<std::size_t>(cell)];
            for_window(cell, [&](int p, std::size_t i) {
                // Takes the cell's own foreground out of the light shown, leaving its background
                // and the neighbours' light. With 0.5 shown, coverage 0.4, a step of 1 and 0.3
                // wanted, 0.5 - 0.4 - 0.3 = -0.2 is left: a glyph covering 0.2 of this pixel would
                // bring the error to zero.
                vec3 d = shown[i] - covered[p] * own - target.wanted[i];
                rest[p] = times(change_[i], d);
            });
        });
    }

    /// The cell's cost terms with colour `color`.
    cell_terms terms(int cell, int color) const {
        // Expanding |rest + c * s|^2, with s the seen step, gives 2 * rest . s as the factor of c
        // and s . s as that of c^2. The constant |rest|^2 is left out, so costs may be negative;
        // it is the same for any glyph and colour of the cell, so those still compare. For rest
        // -0.2 and s 1 the terms are -0.4 and 1, and c = 0.2 costs -0.08 + 0.04 = -0.04.
        cell_terms out{};
        vec3 step = foreground_step(cell, color);
        const auto& rest = seen_rest_[static_cast<std::size_t>(cell)];
        for_window(cell, [&](int p, std::size_t i) {
            vec3 seen_step = times(change_[i], step);
            out[p] = 2 * dot3(rest[p], seen_step);
            out[window_pixels + p] = dot3(seen_step, seen_step);
        });
        return out;
    }

    // `cell_colors` is a bit mask: bit 3 set means that colour 3 may be used.
    bool allows(int color) const { return (target_.cell_colors >> color) & 1; }

    /// The cell's best colour for the glyph of blurred coverage `covered`.
    int best_color(int cell, const window_values& covered, int current) const {
        // Sums the whole error, constant part included, which ranks colours as terms() and dot()
        // would apart from rounding. `current` comes back if the mask allows no colour, and the
        // lowest of equal colours wins.
        const auto& rest = seen_rest_[static_cast<std::size_t>(cell)];
        int best = current;
        float best_cost = no_cost;
        for (int color = 0; color < palette_size; ++color) {
            if (!((target_.cell_colors >> color) & 1)) {
                continue;
            }
            vec3 step = foreground_step(cell, color);
            float cost = 0;
            for_window(cell, [&](int p, std::size_t i) {
                vec3 e = rest[p] + covered[p] * times(change_[i], step);
                cost += dot3(e, e);
            });
            if (cost < best_cost) {
                best_cost = cost;
                best = color;
            }
        }
        return best;
    }

    /// The cell's window's summed CIEDE2000 between the wanted and the shown blurred light,
    /// with the cell showing the glyph of coverage `covered` in `color` instead of
    /// `now_covered` in `now_color`.
    float seen_error(int cell, const window_values& now_covered, int now_color,
                     const window_values& covered, int color,
                     const std::vector<lab>& wanted_lab) const {
        // The blur is linear, so the cell's present foreground can be subtracted from the blurred
        // light and the new one added. `now_covered` and `now_color` must be what the cell showed
        // when the state was built, or a remainder of the old glyph stays in. Passing the same
        // pair twice measures the cell as it is.
        vec3 now_step = foreground_step(cell, now_color);
        vec3 step = foreground_step(cell, color);
        float sum = 0;
        for_window(cell, [&](int p, std::size_t i) {
            vec3 light = shown_[i] - now_covered[p] * now_step + covered[p] * step;
            sum += ciede2000_float(linear_to_lab({light[0], light[1], light[2]}), wanted_lab[i]);
        });
        return sum;
    }

private:
    // Coverage c moves the light from the background by c times this step. If both colours are the
    // same the step is zero, and the glyph makes no difference to the cost.
    vec3 foreground_step(int cell, int color) const {
        return target_.light[static_cast<std::size_t>(color)] -
               target_.light[static_cast<std::size_t>(background_of(cell))];
    }

    // An empty list stands for one background on the whole screen; otherwise there must be an
    // entry per cell.
    int background_of(int cell) const {
        return backgrounds_.empty() ? target_.background
                                    : backgrounds_[static_cast<std::size_t>(cell)];
    }

    template <typename Visit>
    void for_window(int cell, Visit visit) const {
        cell_window::for_each_pixel(cell, target_.width, target_.height, visit);
    }

    const glyph_target& target_;
    std::vector<int> backgrounds_;
    // The blurred light of the screen the state was built from; it does not follow later changes.
    std::vector<vec3> shown_;
    std::vector<mat3> change_;
    // By cell and then window pixel. Windows overlap, so a screen pixel near a cell's edge appears
    // in several of them, with a different foreground taken out in each.
    std::vector<std::array<vec3, window_pixels>> seen_rest_;
};

// The terms are for the colour a cell has now and no longer fit it once that colour changes.
std::vector<cell_terms> terms_of_cells(const round_state& state, const glyph_screen& screen) {
    std::vector<cell_terms> out(screen.glyph_of.size());
    run_tasks(static_cast<int>(out.size()), [&](int cell) {
        out[static_cast<std::size_t>(cell)] = state.terms(cell, screen.color_of[cell]);
    });
    return out;
}

// The cheapest of the glyphs still in use for the cell, other than `besides`; -1 if none.
int cheapest_glyph(const float* costs, const std::vector<char>& alive, int besides) {
    // `costs` is one cell's row, indexed by glyph. The first usable glyph is taken whatever it
    // costs, and of equal ones the lower number stays.
    int best = -1;
    for (std::size_t g = 0; g < alive.size(); ++g) {
        int glyph = static_cast<int>(g);
        if (alive[g] && glyph != besides && (best < 0 || costs[g] < costs[best])) {
            best = glyph;
        }
    }
    return best;
}

// Drops glyphs until `limit` are left: each time the one whose cells lose least by taking
// their next best glyph.
void drop_glyphs(const std::vector<cell_terms>& terms, glyph_screen& screen, int limit) {
    // Colours are held while glyphs go, so the cost of each cell with each glyph is computed once
    // and stays valid through all the drops.
    std::size_t count = screen.glyphs.size();
    std::size_t cells = terms.size();
    std::array<float, 5> w = glyph_blur_weights();
    std::vector<glyph_terms> glyphs(count);
    run_tasks(static_cast<int>(count), [&](int g) {
        glyphs[static_cast<std::size_t>(g)] =
            terms_of_glyph(screen.glyphs[static_cast<std::size_t>(g)], w);
    });
    std::vector<float> costs(cells * count);
    run_tasks(static_cast<int>(cells), [&](int cell) {
        for (std::size_t g = 0; g < count; ++g) {
            costs[static_cast<std::size_t>(cell) * count + g] =
                dot(terms[static_cast<std::size_t>(cell)], glyphs[g]);
        }
    });
    glyph_survivors kept = keep_cheapest_glyphs(costs, count, limit);
    glyph_screen out;
    // Walks the glyphs in the order in which keep_cheapest_glyphs numbered the survivors, so
    // places in the new list agree with `kept.glyph_of`.
    for (std::size_t g = 0; g < count; ++g) {
        if (kept.number_of[g] >= 0) {
            out.glyphs.push_back(screen.glyphs[g]);
        }
    }
    out.glyph_of = std::move(kept.glyph_of);
    out.color_of = screen.color_of;
    out.background_of = screen.background_of;
    screen = std::move(out);
}

// Redraws a glyph, bit by bit, for the summed terms of the cells that show it.
glyph_bits redraw(glyph_bits bits, const cell_terms& sum, const std::array<float, 5>& w) {
    // The summed cost of several cells with one glyph is the inner product of their summed terms
    // with it, so a single set of terms stands for all the users. The sweeps then take bits one by
    // one, going downhill.
    window_values covered = blurred_glyph(bits, w);
    constexpr int most_sweeps = 8;
    for (int sweep = 0; sweep < most_sweeps; ++sweep) {
        bool changed = false;
        for (int y = 0; y < char_height; ++y) {
            for (int x = 0; x < char_width; ++x) {
                int bit = y * char_width + x;
                float sign = ((bits >> bit) & 1) ? -1.0f : 1.0f;
                float change = 0;
                for (int dy = -reach; dy <= reach; ++dy) {
                    for (int dx = -reach; dx <= reach; ++dx) {
                        int p = (y + reach + dy) * window + x + reach + dx;
                        float k = sign * w[dy + reach] * w[dx + reach];
                        // A flip moves the coverage from c to c + k, so the cost changes by k
                        // times the first factor plus k * (2c + k) times the second. With factors
                        // -0.4 and 1, c = 0 and k = 0.2 this is 0.2 * (-0.4 + 0.2) = -0.04, a
                        // gain.
                        change += k * (sum[p] + sum[window_pixels + p] * (2 * covered[p] + k));
                    }
                }
                // A flip must win clearly, so that rounding cannot make a bit take turns.
                if (change < -1e-6f) {
                    bits ^= glyph_bits{1} << bit;
                    // The coverage must follow the flip at once, because the footprints of the
                    // bits tried next overlap this one.
                    for (int dy = -reach; dy <= reach; ++dy) {
                        for (int dx = -reach; dx <= reach; ++dx) {
                            covered[(y + reach + dy) * window + x + reach + dx] +=
                                sign * w[dy + reach] * w[dx + reach];
                        }
                    }
                    changed = true;
                }
            }
        }
        // After a sweep without a flip no single bit wins clearly any more, and another sweep
        // would find the same.
        if (!changed) {
            break;
        }
    }
    return bits;
}

// Gathers the users of each glyph beforehand, so that a task writes one glyph and merely reads the
// terms.
void redraw_glyphs(const std::vector<cell_terms>& terms, glyph_screen& screen) {
    std::vector<std::vector<int>> users(screen.glyphs.size());
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        users[static_cast<std::size_t>(screen.glyph_of[cell])].push_back(static_cast<int>(cell));
    }
    std::array<float, 5> w = glyph_blur_weights();
    run_tasks(static_cast<int>(screen.glyphs.size()), [&](int g) {
        const auto& cells = users[static_cast<std::size_t>(g)];
        // A glyph that no cell shows has nothing to be fitted to. It keeps its bits and stays on
        // offer in reassign_cells.
        if (cells.empty()) {
            return;
        }
        cell_terms sum{};
        for (int cell : cells) {
            const cell_terms& t = terms[static_cast<std::size_t>(cell)];
            for (std::size_t p = 0; p < sum.size(); ++p) {
                sum[p] += t[p];
            }
        }
        screen.glyphs[static_cast<std::size_t>(g)] =
            redraw(screen.glyphs[static_cast<std::size_t>(g)], sum, w);
    });
}

// The glyphs have been redrawn since `terms` was computed, but the terms still hold: they describe
// a cell without its own foreground, among neighbours as they stood when the round began. So just
// the glyphs' side is computed again.
void reassign_cells(const round_state& state, const std::vector<cell_terms>& terms,
                    glyph_screen& screen) {
    std::array<float, 5> w = glyph_blur_weights();
    std::vector<glyph_terms> glyphs(screen.glyphs.size());
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        glyphs[g] = terms_of_glyph(screen.glyphs[g], w);
    }
    run_tasks(static_cast<int>(screen.glyph_of.size()), [&](int cell) {
        const cell_terms& t = terms[static_cast<std::size_t>(cell)];
        // The present glyph is the one to beat, so a tie does not move the cell.
        int best = screen.glyph_of[cell];
        float best_cost = dot(t, glyphs[static_cast<std::size_t>(best)]);
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            float cost = dot(t, glyphs[g]);
            if (cost < best_cost) {
                best_cost = cost;
                best = static_cast<int>(g);
            }
        }
        screen.glyph_of[cell] = best;
        window_values covered = blurred_glyph(screen.glyphs[static_cast<std::size_t>(best)], w);
        // The colour is chosen last, for the glyph just taken. Its search does not depend on
        // `terms`, which were made for the old colour.
        screen.color_of[cell] = state.best_color(cell, covered, screen.color_of[cell]);
    });
}

// Candidates of a cell whose CIEDE2000 is measured: the glyphs best for its colour by the
// linearised cost, each in its best colour, and the colours best for its glyph, each with
// its best glyph.
constexpr int glyph_candidates = 8;
// A cell thus measures at most 8 + 3 = 11 pairs besides the one it has.
constexpr int color_candidates = 3;

// The glyph best for a cell of terms `t`, and its cost.
std::pair<float, int> cheapest_for(const cell_terms& t, const std::vector<glyph_terms>& glyphs) {
    // Pairs compare by cost and then by number, so the lower glyph wins a tie.
    std::pair<float, int> best{no_cost, 0};
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        best = std::min(best, {dot(t, glyphs[g]), static_cast<int>(g)});
    }
    return best;
}

// Every cell of one half of the chessboard takes, among a few glyph and colour pairs that
// the linearised cost finds best, the one whose window shows least CIEDE2000: the cost is
// linearised at what the screen shows now, and the eye's difference of far colours is not
// linear.
void reassign_half(const round_state& state, const std::vector<glyph_terms>& glyphs,
                   const std::vector<window_values>& coverage, const std::vector<lab>& wanted_lab,
                   int columns, int half, glyph_screen& screen) {
    // Each task reads and writes its own cell only.
    run_tasks(static_cast<int>(screen.glyph_of.size()), [&](int cell) {
        // Row plus column decides: with 40 columns, cells 1 and 40 are in half 1 and cell 41 is in
        // half 0. Cells that share a side are therefore in different halves, while diagonal
        // neighbours are in the same one.
        if ((cell % columns + cell / columns) % 2 != half) {
            return;
        }
        int now_glyph = screen.glyph_of[static_cast<std::size_t>(cell)];
        int now_color = screen.color_of[static_cast<std::size_t>(cell)];
        // The entries of colours that are not allowed stay unset. The code below skips those
        // colours, and the cell's present colour has to be an allowed one.
        std::array<cell_terms, palette_size> by_color;
        for (int color = 0; color < palette_size; ++color) {
            if (state.allows(color)) {
                by_color[static_cast<std::size_t>(color)] = state.terms(cell, color);
            }
        }
        const cell_terms& t = by_color[static_cast<std::size_t>(now_color)];
        std::vector<std::pair<float, int>> ranked(glyphs.size());
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            ranked[g] = {dot(t, glyphs[g]), static_cast<int>(g)};
        }
        // There may be fewer glyphs than candidates, and partial_sort needs its middle inside the
        // range.
        int keep = std::min<int>(glyph_candidates, static_cast<int>(ranked.size()));
        std::partial_sort(ranked.begin(), ranked.begin() + keep, ranked.end());
        const window_values& now = coverage[static_cast<std::size_t>(now_glyph)];
        int best_glyph = now_glyph;
        int best_color = now_color;
        // The cell as it is sets the error to beat. Candidates must be strictly better, so a cell
        // changes when its own window gains, with the neighbours taken as the state has them.
        float best = state.seen_error(cell, now, now_color, now, now_color, wanted_lab);
        std::vector<std::pair<float, int>> colors;
        for (int c = 0; c < palette_size; ++c) {
            // Ranks the other colours by their cost with the present glyph. Costs of different
            // colours compare because the constant left out of the terms is the same for the cell.
            if (c != now_color && state.allows(c)) {
                colors.push_back({dot(by_color[static_cast<std::size_t>(c)],
                                      glyphs[static_cast<std::size_t>(now_glyph)]),
                                  c});
            }
        }
        int take = std::min<int>(color_candidates, static_cast<int>(colors.size()));
        std::partial_sort(colors.begin(), colors.begin() + take, colors.end());
        // A new colour may call for another glyph, so the best one is looked for again among the
        // whole set, not just the ranked few.
        for (int k = 0; k < take; ++k) {
            int c = colors[static_cast<std::size_t>(k)].second;
            int g = cheapest_for(by_color[static_cast<std::size_t>(c)], glyphs).second;
            float error = state.seen_error(cell, now, now_color,
                                           coverage[static_cast<std::size_t>(g)], c, wanted_lab);
            if (error < best) {
                best = error;
                best_glyph = g;
                best_color = c;
            }
        }
        // Now the other way round: the glyphs that rank best in the present colour are each paired
        // with their cheapest colour. The present colour stays unless another is strictly cheaper.
        for (int k = 0; k < keep; ++k) {
            int g = ranked[static_cast<std::size_t>(k)].second;
            int color = now_color;
            float color_cost = ranked[static_cast<std::size_t>(k)].first;
            for (int c = 0; c < palette_size; ++c) {
                if (!state.allows(c)) {
                    continue;
                }
                float cost =
                    dot(by_color[static_cast<std::size_t>(c)], glyphs[static_cast<std::size_t>(g)]);
                if (cost < color_cost) {
                    color_cost = cost;
                    color = c;
                }
            }
            const window_values& covered = coverage[static_cast<std::size_t>(g)];
            float error = state.seen_error(cell, now, now_color, covered, color, wanted_lab);
            if (error < best) {
                best = error;
                best_glyph = g;
                best_color = color;
            }
        }
        screen.glyph_of[static_cast<std::size_t>(cell)] = best_glyph;
        screen.color_of[static_cast<std::size_t>(cell)] = best_color;
    });
}

}  // namespace

// The five weights belong to the offsets from -reach to reach. The glyphs' coverage and the
// screen's blur must use the same ones, or taking a cell's foreground out of the blurred light
// would not work out.
std::array<float, 5> glyph_blur_weights() {
    std::array<float, 5> w{};
    gaussian_weights(w);
    return w;
}

glyph_survivors keep_cheapest_glyphs(const std::vector<float>& costs, std::size_t count,
                                     int limit) {
    // `costs` holds one row of `count` values per cell. Without glyphs it counts no cells, which
    // avoids a division by zero. `limit` must be at least one where there are cells, as each of
    // them needs a survivor.
    std::size_t cells = count == 0 ? 0 : costs.size() / count;
    std::vector<char> alive(count, 1);
    std::vector<int> best(cells);
    std::vector<int> second(cells);
    for (std::size_t cell = 0; cell < cells; ++cell) {
        const float* row = &costs[cell * count];
        best[cell] = cheapest_glyph(row, alive, -1);
        second[cell] = cheapest_glyph(row, alive, best[cell]);
    }
    std::vector<double> loss(count);
    for (std::size_t left = count; left > static_cast<std::size_t>(limit); --left) {
        // The loss of a glyph is what its cells pay together for moving to their second best. A
        // cell with costs 1.0, 1.5 and 4.0 adds 0.5 to the first glyph. A glyph that is no cell's
        // best loses nothing and so goes early.
        std::fill(loss.begin(), loss.end(), 0.0);
        for (std::size_t cell = 0; cell < cells; ++cell) {
            const float* row = &costs[cell * count];
            // -1 means that no second glyph is left to compare with.
            if (second[cell] >= 0) {
                loss[static_cast<std::size_t>(best[cell])] += row[second[cell]] - row[best[cell]];
            }
        }
        std::size_t dropped = count;
        for (std::size_t g = 0; g < count; ++g) {
            // `dropped == count` stands for "none found yet"; the lower number wins among equal
            // losses.
            if (alive[g] && (dropped == count || loss[g] < loss[dropped])) {
                dropped = g;
            }
        }
        if (dropped == count) {
            break;
        }
        alive[dropped] = 0;
        for (std::size_t cell = 0; cell < cells; ++cell) {
            const float* row = &costs[cell * count];
            // Just the cells that lose their best or second glyph are searched again. The old
            // second is the cheapest of what remains, so it moves up and a new second is looked
            // for behind it.
            if (best[cell] == static_cast<int>(dropped)) {
                best[cell] = second[cell];
                second[cell] = cheapest_glyph(row, alive, best[cell]);
            } else if (second[cell] == static_cast<int>(dropped)) {
                second[cell] = cheapest_glyph(row, alive, best[cell]);
            }
        }
    }
    glyph_survivors out;
    out.number_of.assign(count, -1);
    int kept = 0;
    // Closes the gaps: if 0 and 2 of three glyphs survive, they become 0 and 1, and the dropped
    // one keeps its -1.
    for (std::size_t g = 0; g < count; ++g) {
        if (alive[g]) {
            out.number_of[g] = kept++;
        }
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        out.glyph_of.push_back(out.number_of[static_cast<std::size_t>(best[cell])]);
    }
    return out;
}

std::vector<mat3> seen_changes(const std::vector<vec3>& wanted, const std::vector<vec3>& shown,
                               int width, int height) {
    std::vector<mat3> change(shown.size());
    run_tasks(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * width + x;
            // How light changes are seen depends on the light itself. Halfway between wanted and
            // shown stands for the step between them better than either end does.
            vec3 middle = 0.5f * (wanted[i] + shown[i]);
            for (float& c : middle) {
                c = std::clamp(c, 0.0f, 1.0f);
            }
            change[i] = seen_change(middle);
        }
    });
    return change;
}

// Reads glyph bits as single pixels and `color_of` as a bare palette number; a value with the
// multicolor flag in it would pick another colour.
std::vector<vec3> blurred_screen_light(const glyph_target& target, const glyph_screen& screen) {
    int width = target.width;
    int height = target.height;
    int columns = width / char_width;
    std::vector<vec3> light(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int cell = y / char_height * columns + x / char_width;
            glyph_bits bits = screen.glyphs[static_cast<std::size_t>(screen.glyph_of[cell])];
            bool set = (bits >> (y % char_height * char_width + x % char_width)) & 1;
            int background = screen.background_of.empty()
                                 ? target.background
                                 : screen.background_of[static_cast<std::size_t>(cell)];
            int color = set ? screen.color_of[cell] : background;
            light[static_cast<std::size_t>(y) * width + x] =
                target.light[static_cast<std::size_t>(color)];
        }
    }
    return blurred_light(std::move(light), width, height);
}

std::vector<vec3> blurred_light(std::vector<vec3> light, int width, int height) {
    // Blurring rows and then columns takes 5 + 5 reads a pixel instead of 25. The second pass
    // needs rows above and below its own, so the first must be complete. `light` may then be
    // overwritten, since the second pass reads `across` alone.
    std::array<float, 5> w = glyph_blur_weights();
    std::vector<vec3> across(light.size());
    run_tasks(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            vec3 sum{};
            for (int d = -reach; d <= reach; ++d) {
                // The edge pixel is repeated beyond the screen: at x = 0 the offsets -2, -1 and 0
                // read pixel 0.
                int sx = std::clamp(x + d, 0, width - 1);
                sum = sum + w[d + reach] * light[static_cast<std::size_t>(y) * width + sx];
            }
            across[static_cast<std::size_t>(y) * width + x] = sum;
        }
    });
    run_tasks(height, [&](int y) {
        for (int x = 0; x < width; ++x) {
            vec3 sum{};
            for (int d = -reach; d <= reach; ++d) {
                int sy = std::clamp(y + d, 0, height - 1);
                sum = sum + w[d + reach] * across[static_cast<std::size_t>(sy) * width + x];
            }
            light[static_cast<std::size_t>(y) * width + x] = sum;
        }
    });
    return light;
}

glyph_screen choose_glyphs(const glyph_target& target, const glyph_screen& start, int limit,
                           int rounds) {
    glyph_screen screen = start;
    if (static_cast<int>(screen.glyphs.size()) > limit) {
        // This state describes the screen before the drop and ends with the block, as the rounds
        // must measure against the screen after it. With no rounds, dropping is the whole change.
        round_state state(target, screen);
        drop_glyphs(terms_of_cells(state, screen), screen, limit);
    }
    for (int round = 0; round < rounds; ++round) {
        round_state state(target, screen);
        std::vector<cell_terms> terms = terms_of_cells(state, screen);
        // Redrawing has to come first: `terms` hold for the users and colours the cells have now,
        // and reassign_cells changes both.
        redraw_glyphs(terms, screen);
        reassign_cells(state, terms, screen);
    }
    return screen;
}

// Shapes stay fixed here, so their terms and coverage are computed once for all rounds, as is the
// wanted light in Lab.
glyph_screen assign_glyphs(const glyph_target& target, const glyph_screen& start, int rounds) {
    glyph_screen screen = start;
    int columns = target.width / char_width;
    std::array<float, 5> w = glyph_blur_weights();
    std::vector<glyph_terms> glyphs(screen.glyphs.size());
    std::vector<window_values> coverage(screen.glyphs.size());
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        glyphs[g] = terms_of_glyph(screen.glyphs[g], w);
        coverage[g] = blurred_glyph(screen.glyphs[g], w);
    }
    std::vector<lab> wanted_lab(target.wanted.size());
    for (std::size_t i = 0; i < wanted_lab.size(); ++i) {
        const vec3& l = target.wanted[i];
        wanted_lab[i] = linear_to_lab({l[0], l[1], l[2]});
    }
    for (int round = 0; round < rounds; ++round) {
        // Half the cells at a time, as on a chessboard: neighbours that both changed for the
        // same error would overshoot it together.
        glyph_screen before = screen;
        for (int half = 0; half < 2; ++half) {
            // Built anew for each half, so that the second is judged against the light that the
            // first half's choices give.
            round_state state(target, screen);
            reassign_half(state, glyphs, coverage, wanted_lab, columns, half, screen);
        }
        // With the shapes fixed, equal numbers and colours mean the same screen, and another round
        // would come out alike.
        if (screen.glyph_of == before.glyph_of && screen.color_of == before.color_of) {
            break;
        }
    }
    return screen;
}

}  // namespace zarnit
