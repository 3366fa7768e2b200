/*
 * Fits multicolor character screens by least squares: each cell's seen error is a quadratic
 * function of how much light each colour layer puts on the pixels around it. round_state turns the
 * current screen into factors per cell, glyph bits are turned into matching terms, and one sum of
 * products then rates a glyph in a cell. Each round redraws the glyphs for the cells that show
 * them, then lets every cell pick its glyph, kind and own colour again. A round_state describes
 * the screen it was built from, so a new one is built once glyphs have changed. Parallel tasks
 * write only to the results of their own glyph or cell.
 */
#include "fit/glyphs/multicolor_glyph_choice.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "common/c64.h"
#include "common/parallel_tasks.h"
#include "fit/glyphs/cell_window.h"

namespace zarnit {
namespace {

using cell_window::reach;
using cell_window::window;
using cell_window::window_pixels;
using cell_window::window_values;

// The colours a cell shows besides the background: $D022, $D023 and its own, each a layer
// of blurred coverage.
constexpr int layers = 3;
// This is bit pair 3 less one, as layer_at numbers it. The 1 bits of a hires cell use the same
// layer, so the own colour's factors lie in the same blocks for both kinds.
constexpr int own_layer = 2;
using layer_values = std::array<window_values, layers>;

// The cost of a cell with a glyph is a sum of products of the glyph's blurred coverages
// with the cell's factors, in blocks of window pixels: per layer its coverage, its square,
// then the products of two layers.
constexpr int blocks = 9;
// With three layers, blocks 0-2 hold coverages, 3-5 squares and 6-8 products of two layers.
// cell_terms, terms_of_glyph, cost_of and cost_change all rely on this layout and must change
// together.
constexpr int square_block = layers;
constexpr int cross_block = 2 * layers;
constexpr std::array<std::array<int, 2>, 3> layer_pairs = {{{0, 1}, {0, 2}, {1, 2}}};
using terms = std::array<float, blocks * window_pixels>;

constexpr float no_cost = std::numeric_limits<float>::max();

bool is_multicolor(int cell_color) {
    return (cell_color & multicolor_cell_flag) != 0;
}

// The layer that column x of row y shows: -1 the background.
int layer_at(glyph_bits bits, bool multicolor, int x, int y) {
    // Bit 0 is the top left pixel and rows follow one another, so column 2 of row 1 is bit 10.
    auto bit = [&](int column) {
        return static_cast<int>((bits >> (y * char_width + column)) & 1);
    };
    if (!multicolor) {
        return bit(x) ? own_layer : -1;
    }
    // Both columns of a pair read the same two bits, the left one as the high bit. Columns 4 and 5
    // with bits 0 and 1 both give value 1, which is layer 0; bits 1 and 1 give layer 2, and 0 and
    // 0 give -1.
    int left = x & ~1;
    return (bit(left) << 1 | bit(left + 1)) - 1;
}

// Every pixel adds its blur weights around itself, so a layer's coverage is a plain sum over its
// pixels. cost_change depends on that: it can add or remove single pixels without blurring the
// whole glyph again.
layer_values coverage(glyph_bits bits, bool multicolor, const std::array<float, 5>& w) {
    layer_values out{};
    for (int y = 0; y < char_height; ++y) {
        for (int x = 0; x < char_width; ++x) {
            int layer = layer_at(bits, multicolor, x, y);
            // Background pixels need no layer, because the light of the others is measured as a
            // difference from the background.
            if (layer < 0) {
                continue;
            }
            window_values& covered = out[static_cast<std::size_t>(layer)];
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    // The window starts `reach` pixels above and left of the cell, so pixel (0, 0)
                    // is centred at row and column `reach` and no index falls below zero.
                    covered[(y + reach + dy) * window + x + reach + dx] +=
                        w[dy + reach] * w[dx + reach];
                }
            }
        }
    }
    return out;
}

// For a hires reading, layers 0 and 1 stay empty and so do their squares and products, which is
// why cost_of can skip them.
terms terms_of_glyph(glyph_bits bits, bool multicolor, const std::array<float, 5>& w) {
    layer_values c = coverage(bits, multicolor, w);
    terms out{};
    for (int p = 0; p < window_pixels; ++p) {
        for (int k = 0; k < layers; ++k) {
            out[k * window_pixels + p] = c[k][p];
            out[(square_block + k) * window_pixels + p] = c[k][p] * c[k][p];
        }
        for (int i = 0; i < 3; ++i) {
            out[(cross_block + i) * window_pixels + p] =
                c[layer_pairs[i][0]][p] * c[layer_pairs[i][1]][p];
        }
    }
    return out;
}

// Four floats at once; the compiler maps this onto the machine's vector registers.
using lanes = float __attribute__((vector_size(16)));

// Copying the bytes avoids a demand for 16-byte alignment, which an array of floats does not
// promise.
lanes load(const float* at) {
    lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// Sums of products in a fixed order, so that the outcome never depends on the threads.
float dot(const float* a, const float* b, int count) {
    lanes first{};
    lanes second{};
    // Eight floats are read per step, so `count` must be a multiple of 8 or the last step would
    // run past the end.
    for (int i = 0; i < count; i += 8) {
        first += load(a + i) * load(b + i);
        second += load(a + i + 4) * load(b + i + 4);
    }
    lanes sum = first + second;
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
}
// Every count passed to dot is a multiple of window_pixels, so this keeps its reads within the
// arrays.
static_assert(window_pixels % 8 == 0);

// A cell's cost with a glyph: a hires cell has only its own layer.
float cost_of(const terms& cell, const terms& glyph, bool multicolor) {
    if (multicolor) {
        return dot(cell.data(), glyph.data(), blocks * window_pixels);
    }
    // Both arrays are entered at the same offset, blocks 2 and 5, so that factor and coverage of
    // one window pixel still meet.
    constexpr int linear = own_layer * window_pixels;
    constexpr int square = (square_block + own_layer) * window_pixels;
    return dot(cell.data() + linear, glyph.data() + linear, window_pixels) +
           dot(cell.data() + square, glyph.data() + square, window_pixels);
}

float dot3(const vec3& a, const vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The seen error of every cell's window with the cell taken out, and how a change of light
// shows there: what every cost of the round is measured against.
class round_state {
public:
    // Subtracting the cell's own coverage leaves the error as if the cell showed only background,
    // with its neighbours as they are now. All cells are therefore judged against the same fixed
    // surroundings, whatever other tasks decide meanwhile.
    round_state(const multicolor_glyph_target& target, const glyph_screen& screen)
        : target_(target) {
        std::vector<vec3> shown = blurred_multicolor_light(target, screen);
        // These matrices stay fixed for the life of the object. That makes the seen error linear
        // in the light, and the cost quadratic in the coverages.
        change_ = seen_changes(target.wanted, shown, target.width, target.height);
        int cells = static_cast<int>(screen.glyph_of.size());
        rest_.resize(static_cast<std::size_t>(cells));
        std::array<float, 5> w = glyph_blur_weights();
        run_tasks(cells, [&](int cell) {
            int color = screen.color_of[cell];
            layer_values covered =
                coverage(screen.glyphs[static_cast<std::size_t>(screen.glyph_of[cell])],
                         is_multicolor(color), w);
            std::array<vec3, layers> step = steps(color);
            auto& rest = rest_[static_cast<std::size_t>(cell)];
            for_window(cell, [&](int p, std::size_t i) {
                vec3 d = shown[i] - target.wanted[i];
                for (int k = 0; k < layers; ++k) {
                    d = d - covered[k][p] * step[k];
                }
                // The error is stored already multiplied by the pixel's matrix, so a change of
                // light must go through the same matrix before it is added to it.
                rest[p] = times(change_[i], d);
            });
        });
    }

    /// The cell's cost factors as a multicolor or a hires cell of its own colour `own`.
    terms cell_terms(int cell, bool multicolor, int own) const {
        // Zeros remain for the shared layers of a hires cell and for any window pixel that is not
        // visited, so these add nothing to a cost.
        terms out{};
        std::array<vec3, layers> step = steps(own | (multicolor ? multicolor_cell_flag : 0));
        const auto& rest = rest_[static_cast<std::size_t>(cell)];
        for_window(cell, [&](int p, std::size_t i) {
            std::array<vec3, layers> seen;
            for (int k = 0; k < layers; ++k) {
                seen[k] = times(change_[i], step[k]);
            }
            for (int k = multicolor ? 0 : own_layer; k < layers; ++k) {
                // The square of rest plus coverage times seen is expanded, and the square of rest
                // left out, since it is the same for every choice in this cell. Costs can
                // therefore be negative. In one dimension, rest 3, seen -2 and coverage 1 give -12
                // + 4 = -8, which is the new square 1 less the old square 9.
                out[k * window_pixels + p] = 2 * dot3(rest[p], seen[k]);
                out[(square_block + k) * window_pixels + p] = dot3(seen[k], seen[k]);
            }
            if (multicolor) {
                for (int n = 0; n < 3; ++n) {
                    out[(cross_block + n) * window_pixels + p] =
                        2 * dot3(seen[layer_pairs[n][0]], seen[layer_pairs[n][1]]);
                }
            }
        });
        return out;
    }

    /// The cell's best own colour (0-7) for a glyph of blurred coverage `covered`.
    int best_own(int cell, const layer_values& covered, bool multicolor, int current) const {
        const auto& rest = rest_[static_cast<std::size_t>(cell)];
        // Equal costs keep the lower colour number, because only a smaller cost replaces the best.
        // `current` is returned only if no colour's cost compares below no_cost.
        int best = current;
        float best_cost = no_cost;
        for (int own = 0; own < multicolor_own_colors; ++own) {
            std::array<vec3, layers> step = steps(own | (multicolor ? multicolor_cell_flag : 0));
            float cost = 0;
            for_window(cell, [&](int p, std::size_t i) {
                vec3 shift{};
                // A hires cell's coverage is zero in layers 0 and 1, so the shared colours drop
                // out here without a separate case.
                for (int k = 0; k < layers; ++k) {
                    shift = shift + covered[k][p] * step[k];
                }
                vec3 e = rest[p] + times(change_[i], shift);
                cost += dot3(e, e);
            });
            if (cost < best_cost) {
                best_cost = cost;
                best = own;
            }
        }
        return best;
    }

private:
    // Each layer's light less the background's, for a cell of colour RAM `color`.
    std::array<vec3, layers> steps(int color) const {
        // The remainder strips the kind bit: colour RAM 5 and 13 give the same steps. The two
        // kinds differ in their coverages, not in these differences of light.
        const vec3& background = light(target_.shared[0]);
        return {light(target_.shared[1]) - background, light(target_.shared[2]) - background,
                light(color % multicolor_own_colors) - background};
    }

    const vec3& light(int color) const { return target_.light[static_cast<std::size_t>(color)]; }

    template <typename Visit>
    void for_window(int cell, Visit visit) const {
        cell_window::for_each_pixel(cell, target_.width, target_.height, visit);
    }

    // Held by reference, so the target must outlive this object.
    const multicolor_glyph_target& target_;
    // change_ is indexed by picture pixel, rest_ by cell and then by window pixel. Windows reach
    // beyond their cells, so one picture pixel can have entries under several cells.
    std::vector<mat3> change_;
    std::vector<std::array<vec3, window_pixels>> rest_;
};

// Only each cell's present kind and own colour are covered. That suffices for redrawing, where
// nothing but glyph bits changes.
std::vector<terms> terms_of_cells(const round_state& state, const glyph_screen& screen) {
    std::vector<terms> out(screen.glyph_of.size());
    run_tasks(static_cast<int>(out.size()), [&](int cell) {
        int color = screen.color_of[cell];
        out[static_cast<std::size_t>(cell)] =
            state.cell_terms(cell, is_multicolor(color), color % multicolor_own_colors);
    });
    return out;
}

struct glyph_pair_terms {
    terms hires;
    terms multicolor;
};

std::vector<glyph_pair_terms> terms_of_glyphs(const std::vector<glyph_bits>& glyphs) {
    std::array<float, 5> w = glyph_blur_weights();
    std::vector<glyph_pair_terms> out(glyphs.size());
    run_tasks(static_cast<int>(glyphs.size()), [&](int g) {
        auto& t = out[static_cast<std::size_t>(g)];
        t.hires = terms_of_glyph(glyphs[static_cast<std::size_t>(g)], false, w);
        t.multicolor = terms_of_glyph(glyphs[static_cast<std::size_t>(g)], true, w);
    });
    return out;
}

// Drops glyphs until `limit` are left; each cell may show a glyph as either kind.
void drop_glyphs(const round_state& state, glyph_screen& screen, int limit) {
    std::size_t count = screen.glyphs.size();
    std::size_t cells = screen.glyph_of.size();
    std::vector<glyph_pair_terms> glyphs = terms_of_glyphs(screen.glyphs);
    std::vector<float> costs(cells * count);
    // Chars rather than bools: a vector of bool packs its elements into shared words, and tasks
    // writing neighbouring cells' flags at once would disturb each other.
    std::vector<char> multicolor_better(cells * count);
    run_tasks(static_cast<int>(cells), [&](int cell) {
        int own = screen.color_of[cell] % multicolor_own_colors;
        terms hires = state.cell_terms(cell, false, own);
        terms multicolor = state.cell_terms(cell, true, own);
        for (std::size_t g = 0; g < count; ++g) {
            float as_hires = cost_of(hires, glyphs[g].hires, false);
            float as_multicolor = cost_of(multicolor, glyphs[g].multicolor, true);
            std::size_t at = static_cast<std::size_t>(cell) * count + g;
            // A tie counts as hires. The same comparison picks the smaller cost below, so the flag
            // always tells which kind that cost belongs to.
            multicolor_better[at] = as_multicolor < as_hires;
            costs[at] = std::min(as_hires, as_multicolor);
        }
    });
    glyph_survivors kept = keep_cheapest_glyphs(costs, count, limit);
    glyph_screen out;
    // Maps new glyph numbers to old ones, because multicolor_better is still laid out by the old.
    // If glyphs 0, 2 and 3 stay, a cell given new glyph 1 must look up old column 2. This relies
    // on survivors being numbered in their old order.
    std::vector<std::size_t> original;
    for (std::size_t g = 0; g < count; ++g) {
        if (kept.number_of[g] >= 0) {
            out.glyphs.push_back(screen.glyphs[g]);
            original.push_back(g);
        }
    }
    for (std::size_t cell = 0; cell < cells; ++cell) {
        int glyph = kept.glyph_of[cell];
        bool multicolor =
            multicolor_better[cell * count + original[static_cast<std::size_t>(glyph)]];
        out.glyph_of.push_back(glyph);
        // The own colour stays as it was, since the costs were weighed with it; only the kind may
        // change.
        out.color_of.push_back(screen.color_of[cell] % multicolor_own_colors |
                               (multicolor ? multicolor_cell_flag : 0));
    }
    screen = std::move(out);
}

// The blurred coverages of a pair of pixels of one row, the left and the right one, over
// the window part they reach: `width` columns from the pair's left edge, `height` rows.
struct pair_change {
    static constexpr int width = 2 + 2 * reach;
    static constexpr int height = 1 + 2 * reach;
    std::array<float, width * height> left{};
    std::array<float, width * height> right{};
};

// Both kernels share one origin, `reach` columns left of the pair's left pixel. The left pixel
// fills columns 0 to 2 * reach and the right one the same shape a column further on, so each
// leaves one outer column at zero.
pair_change pair_kernels(const std::array<float, 5>& w) {
    pair_change out;
    for (int v = 0; v < pair_change::height; ++v) {
        for (int u = 0; u < pair_change::width; ++u) {
            int at = v * pair_change::width + u;
            if (u <= 2 * reach) {
                out.left[at] = w[v] * w[u];
            }
            if (u >= 1) {
                out.right[at] = w[v] * w[u - 1];
            }
        }
    }
    return out;
}

// A glyph being redrawn for the summed factors of the cells that show it, of either kind.
class glyph_redraw {
public:
    // A null pointer means that no cell of that kind shows the glyph, and that kind's cost is
    // skipped. The sums are not copied, so they must outlive this object.
    glyph_redraw(glyph_bits bits, const terms* hires, const terms* multicolor,
                 const std::array<float, 5>& w)
        : bits_(bits), hires_(hires), multicolor_(multicolor), kernels_(pair_kernels(w)) {
        hires_cover_ = coverage(bits, false, w)[own_layer];
        multicolor_cover_ = coverage(bits, true, w);
    }

    /// Sweeps the pairs of pixels, giving each the bits that lower the cost most, until no
    /// pair changes (or for a bounded number of sweeps).
    glyph_bits run() {
        constexpr int most_sweeps = 8;
        // Blurred pairs overlap, so changing one can alter what is best for its neighbours; hence
        // the repeated sweeps. Every accepted change is computed to lower the cost, but only one
        // pair moves at a time, so the result is the best within such steps, not over all glyphs.
        for (int sweep = 0; sweep < most_sweeps; ++sweep) {
            bool changed = false;
            for (int y = 0; y < char_height; ++y) {
                for (int left = 0; left < char_width; left += 2) {
                    int now = pair_value(left, y);
                    int best = now;
                    // A change must win clearly, so that rounding cannot make bits take turns.
                    float best_change = -1e-6f;
                    for (int value = 0; value < 4; ++value) {
                        if (value == now) {
                            continue;
                        }
                        // A trial leaves the coverages untouched, so all values are compared from
                        // the same starting point.
                        float change = cost_change(left, y, now, value, false);
                        if (change < best_change) {
                            best_change = change;
                            best = value;
                        }
                    }
                    if (best != now) {
                        // The coverages and bits_ must change together. If one were left behind,
                        // later trials would measure against a glyph that is no longer there.
                        cost_change(left, y, now, best, true);
                        set_pair(left, y, best);
                        changed = true;
                    }
                }
            }
            if (!changed) {
                break;
            }
        }
        return bits_;
    }

private:
    int bit(int x, int y) const { return static_cast<int>((bits_ >> (y * char_width + x)) & 1); }
    int pair_value(int left, int y) const { return bit(left, y) << 1 | bit(left + 1, y); }

    void set_pair(int left, int y, int value) {
        for (int i = 0; i < 2; ++i) {
            // i = 0 is the left pixel and takes the high bit, matching pair_value: value 2 sets
            // the left bit and clears the right one.
            glyph_bits mask = glyph_bits{1} << (y * char_width + left + i);
            bits_ = ((value >> (1 - i)) & 1) ? bits_ | mask : bits_ & ~mask;
        }
    }

    // The cost's change when the pair at (left, y) goes from `from` to `to`; with `apply`,
    // the coverages take the change.
    float cost_change(int left, int y, int from, int to, bool apply) {
        float change = 0;
        // The same two bits act differently in each kind. Going from 1 to 2, a hires cell loses
        // its right pixel and gains its left one, while a multicolor cell moves the whole pair
        // from layer 0 to layer 1.
        float left_step = static_cast<float>((to >> 1) - (from >> 1));
        float right_step = static_cast<float>((to & 1) - (from & 1));
        std::array<float, layers> layer_step{};
        // Value 0 is the background, which has no layer to take from or add to.
        if (from > 0) {
            layer_step[static_cast<std::size_t>(from - 1)] -= 1;
        }
        if (to > 0) {
            layer_step[static_cast<std::size_t>(to - 1)] += 1;
        }
        for (int v = 0; v < pair_change::height; ++v) {
            for (int u = 0; u < pair_change::width; ++u) {
                int at = v * pair_change::width + u;
                // No `reach` is added, because the kernels already begin that far above and left
                // of the pair, just as the window does for the cell.
                int p = (y + v) * window + left + u;
                if (hires_) {
                    const terms& t = *hires_;
                    float d = left_step * kernels_.left[at] + right_step * kernels_.right[at];
                    float c = hires_cover_[p];
                    // The square's growth from c to c + d is d * (2c + d). With c = 0.5 and d =
                    // 0.25 that is 0.25 * 1.25 = 0.3125, the same as 0.5625 - 0.25.
                    change += t[own_layer * window_pixels + p] * d +
                              t[(square_block + own_layer) * window_pixels + p] * (d * (2 * c + d));
                    if (apply) {
                        hires_cover_[p] = c + d;
                    }
                }
                if (multicolor_) {
                    const terms& t = *multicolor_;
                    // Both pixels of a pair show one layer in a multicolor cell, so their kernels
                    // move together.
                    float pair = kernels_.left[at] + kernels_.right[at];
                    std::array<float, layers> c{};
                    std::array<float, layers> d{};
                    for (int k = 0; k < layers; ++k) {
                        c[k] = multicolor_cover_[k][p];
                        d[k] = layer_step[k] * pair;
                        change +=
                            t[k * window_pixels + p] * d[k] +
                            t[(square_block + k) * window_pixels + p] * (d[k] * (2 * c[k] + d[k]));
                    }
                    // A pair's change can touch two layers at once, so these products need every c
                    // and d filled in first. The new product less the old one also counts the part
                    // where both layers change.
                    for (int n = 0; n < 3; ++n) {
                        int a = layer_pairs[n][0];
                        int b = layer_pairs[n][1];
                        change += t[(cross_block + n) * window_pixels + p] *
                                  ((c[a] + d[a]) * (c[b] + d[b]) - c[a] * c[b]);
                    }
                    if (apply) {
                        for (int k = 0; k < layers; ++k) {
                            multicolor_cover_[k][p] = c[k] + d[k];
                        }
                    }
                }
            }
        }
        return change;
    }

    glyph_bits bits_;
    const terms* hires_;
    const terms* multicolor_;
    pair_change kernels_;
    window_values hires_cover_{};
    layer_values multicolor_cover_{};
};

// Costs are linear in the cells' factors, so adding up the factors of all cells that show a glyph
// lets one redraw lower their total cost, without visiting the cells again for each trial.
void redraw_glyphs(const std::vector<terms>& cell_terms, glyph_screen& screen) {
    std::vector<std::vector<int>> users(screen.glyphs.size());
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        users[static_cast<std::size_t>(screen.glyph_of[cell])].push_back(static_cast<int>(cell));
    }
    std::array<float, 5> w = glyph_blur_weights();
    run_tasks(static_cast<int>(screen.glyphs.size()), [&](int g) {
        const auto& cells = users[static_cast<std::size_t>(g)];
        // A glyph that no cell shows has nothing to be fitted to. It keeps its bits and can still
        // be picked in reassign_cells.
        if (cells.empty()) {
            return;
        }
        terms hires{};
        terms multicolor{};
        bool any_hires = false;
        bool any_multicolor = false;
        for (int cell : cells) {
            // The kinds are summed apart because the same bits cover a hires and a multicolor cell
            // differently. Cells are added in ascending order, which keeps the rounding
            // independent of the threads.
            bool is_mc = is_multicolor(screen.color_of[cell]);
            terms& sum = is_mc ? multicolor : hires;
            (is_mc ? any_multicolor : any_hires) = true;
            const terms& t = cell_terms[static_cast<std::size_t>(cell)];
            for (std::size_t p = 0; p < sum.size(); ++p) {
                sum[p] += t[p];
            }
        }
        glyph_redraw redraw(screen.glyphs[static_cast<std::size_t>(g)],
                            any_hires ? &hires : nullptr, any_multicolor ? &multicolor : nullptr,
                            w);
        screen.glyphs[static_cast<std::size_t>(g)] = redraw.run();
    });
}

// Each cell chooses on its own, with its neighbours' light as `state` recorded it. The glyphs are
// only read here, so tasks can share them.
void reassign_cells(const round_state& state, glyph_screen& screen) {
    std::array<float, 5> w = glyph_blur_weights();
    std::vector<glyph_pair_terms> glyphs = terms_of_glyphs(screen.glyphs);
    run_tasks(static_cast<int>(screen.glyph_of.size()), [&](int cell) {
        int color = screen.color_of[cell];
        int own = color % multicolor_own_colors;
        terms hires = state.cell_terms(cell, false, own);
        terms multicolor = state.cell_terms(cell, true, own);
        // The search starts from what the cell shows now and replaces it only for a strictly lower
        // cost, so ties do not make cells switch.
        int best = screen.glyph_of[cell];
        bool best_multicolor = is_multicolor(color);
        const glyph_pair_terms& now = glyphs[static_cast<std::size_t>(best)];
        float best_cost = best_multicolor ? cost_of(multicolor, now.multicolor, true)
                                          : cost_of(hires, now.hires, false);
        for (std::size_t g = 0; g < glyphs.size(); ++g) {
            float as_hires = cost_of(hires, glyphs[g].hires, false);
            float as_multicolor = cost_of(multicolor, glyphs[g].multicolor, true);
            if (as_hires < best_cost) {
                best_cost = as_hires;
                best = static_cast<int>(g);
                best_multicolor = false;
            }
            if (as_multicolor < best_cost) {
                best_cost = as_multicolor;
                best = static_cast<int>(g);
                best_multicolor = true;
            }
        }
        screen.glyph_of[cell] = best;
        // Glyph and kind were compared using the old own colour. The colour is chosen afterwards,
        // from the coverage of the winner, since the best colour depends on which pixels show it.
        layer_values covered =
            coverage(screen.glyphs[static_cast<std::size_t>(best)], best_multicolor, w);
        own = state.best_own(cell, covered, best_multicolor, own);
        screen.color_of[cell] = own | (best_multicolor ? multicolor_cell_flag : 0);
    });
}

}  // namespace

int multicolor_pixel(glyph_bits glyph, int cell_color, const std::array<int, 3>& shared, int x,
                     int y) {
    // Layers count from the first colour after the background, hence the shift by one into
    // `shared`. In a cell of colour RAM 13, bit pair 1 shows shared[1] and bit pair 3 shows colour
    // 5.
    int layer = layer_at(glyph, is_multicolor(cell_color), x, y);
    switch (layer) {
        case 0:
            return shared[1];
        case 1:
            return shared[2];
        case own_layer:
            return cell_color % multicolor_own_colors;
        default:
            return shared[0];
    }
}

std::vector<vec3> blurred_multicolor_light(const multicolor_glyph_target& target,
                                           const glyph_screen& screen) {
    int width = target.width;
    int columns = width / char_width;
    std::vector<vec3> light(static_cast<std::size_t>(width) * target.height);
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Cells are numbered row by row. In a picture 320 pixels wide, x = 17 and y = 9 lie in
            // cell 1 * 40 + 2 = 42.
            int cell = y / char_height * columns + x / char_width;
            int color = multicolor_pixel(
                screen.glyphs[static_cast<std::size_t>(screen.glyph_of[cell])],
                screen.color_of[cell], target.shared, x % char_width, y % char_height);
            light[static_cast<std::size_t>(y) * width + x] =
                target.light[static_cast<std::size_t>(color)];
        }
    }
    // The blur comes after the whole picture is painted, because light spreads across cell
    // borders.
    return blurred_light(std::move(light), width, target.height);
}

glyph_screen choose_multicolor_glyphs(const multicolor_glyph_target& target,
                                      const glyph_screen& start, int limit, int rounds) {
    glyph_screen screen = start;
    if (static_cast<int>(screen.glyphs.size()) > limit) {
        // Every glyph drawn first for its own cells, so that the dropping weighs glyphs as
        // they can show.
        {
            round_state state(target, screen);
            redraw_glyphs(terms_of_cells(state, screen), screen);
        }
        // The redraw above changed the glyphs, so the errors are measured anew before any glyph is
        // dropped.
        round_state state(target, screen);
        drop_glyphs(state, screen, limit);
    }
    // Neither step of a round adds a glyph, so the count stays within the limit once reached. With
    // zero rounds and few enough glyphs, `start` comes back unchanged.
    for (int round = 0; round < rounds; ++round) {
        round_state state(target, screen);
        redraw_glyphs(terms_of_cells(state, screen), screen);
        // Cells must be weighed against the light of the redrawn glyphs; the earlier state would
        // subtract coverages that are no longer shown.
        round_state redrawn(target, screen);
        reassign_cells(redrawn, screen);
    }
    return screen;
}

}  // namespace zarnit
