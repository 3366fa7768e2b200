/*
 * Holds, for each pixel, its colour error as a three-part vector with its length, and predicts how
 * the sum of those lengths changes when a pixel is recoloured or two neighbours trade colours.
 * Measuring a pixel sets its vector and stores either its matrix or the matrix already applied to
 * the palette. Trials then only read this state, while a move rewrites the vectors and lengths in
 * the changed pixel's window, so the pixels must be measured before the first trial. Windows clear
 * of the picture's edges take a four-lane path, the others a pixel-by-pixel one.
 */
#include "fit/search/seen_errors.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "common/float_lanes.h"
#include "common/parallel_tasks.h"

namespace zarnit {
namespace {

// Four pixels of a row at once.
using lanes = float_lanes;

// One vec3 for each of four pixels, split by channel: lane i of x, y and z together make up pixel
// i's value.
struct seen_lanes {
    lanes x;
    lanes y;
    lanes z;
};

// The nine entries of the linearisation at four pixels side by side.
struct change_lanes {
    // Row major like mat3, so entry[3 * row + column] holds that entry for the four pixels.
    std::array<lanes, 9> entry;

    // A colour's light as seen at the four pixels, in the order of `times`.
    seen_lanes seen(const vec3& l) const {
        const auto& m = entry;
        return {m[0] * l[0] + m[1] * l[1] + m[2] * l[2], m[3] * l[0] + m[4] * l[1] + m[5] * l[2],
                m[6] * l[0] + m[7] * l[1] + m[8] * l[2]};
    }
};

// The fold over the comma operator runs the calls strictly from left to right, so the steps happen
// in the order 0, 1, 2 and so on.
template <typename Step, int... k>
void each_constant(Step step, std::integer_sequence<int, k...>) {
    (step(std::integral_constant<int, k>{}), ...);
}

// Calls `step` with 0 to count - 1, each a constant of its own type: the calls are spelt out
// one after the other, and arrays indexed by them stay in registers.
template <int count, typename Step>
void unrolled(Step step) {
    each_constant(step, std::make_integer_sequence<int, count>{});
}

// The grouping of the additions is part of the result: float sums round differently in another
// order, and a gain close to the caller's threshold could then fall on its other side.
float sum_of(lanes v) {
    return (v[0] + v[1]) + (v[2] + v[3]);
}

}  // namespace

// The later initialisers size their arrays with pixels_, so it must stay declared ahead of them in
// the class. The matrix planes take room only when light is worked out on demand; otherwise they
// stay empty and must not be read.
seen_errors::seen_errors(int width, int height, const blur_weights& across,
                         const blur_weights& down, const std::array<vec3, 16>& light,
                         seen_light_storage storage)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height),
      across_(across),
      down_(down),
      light_(light),
      storage_(storage),
      change_(storage == seen_light_storage::worked_out ? 9 * pixels_ : 0),
      error_x_(pixels_),
      error_y_(pixels_),
      error_z_(pixels_),
      error_size_(pixels_) {
    if (storage == seen_light_storage::kept) {
        // Each colour's planes are zeroed by a task of their own, so that the memory is
        // first touched on every thread.
        seen_.reset(new float[16 * 3 * pixels_]);
        // Colour c's channel h fills the plane that starts at (c * 3 + h) * pixels_, so colour 2's
        // channel 1 is plane 7. The array comes from new without initial values, and the zeros
        // also give a defined value to colours that `measure` is not asked to keep.
        run_tasks(16, [&](int color) {
            float* planes = seen_.get() + static_cast<std::size_t>(color) * 3 * pixels_;
            std::fill(planes, planes + 3 * pixels_, 0.0f);
        });
    }
    // The palette is turned from colour by channel to channel by colour, so that `measure` can
    // load one channel of four colours in a single step.
    for (int c = 0; c < 16; ++c) {
        for (int channel = 0; channel < 3; ++channel) {
            light_by_channel_[channel][c] = light_[c][channel];
        }
    }
    // Net weights of a swap over both windows, with index 0 for the right neighbour and 1 for the
    // lower one. For the right neighbour, column 0 is across_[0] * down_[row], columns 1 to 4 hold
    // the difference of two adjoining weights, and column 5 is -across_[4] * down_[row]. The row
    // or column that a direction does not need comes out as zero.
    for (int down = 0; down < 2; ++down) {
        for (int row = 0; row <= blur_span; ++row) {
            for (int column = 0; column <= blur_span; ++column) {
                auto weight_at = [&](int dx, int dy) {
                    bool inside = dx >= 0 && dx < blur_span && dy >= 0 && dy < blur_span;
                    return inside ? across_[dx] * down_[dy] : 0.0f;
                };
                swap_weights_[down][row][column] =
                    weight_at(column, row) - weight_at(column - (1 - down), row - down);
            }
        }
    }
}

// Sets everything stored for pixel i from its matrix and its blurred light difference, shown minus
// wanted. Only entries of pixel i are written, so different pixels can be measured by different
// tasks. Bit c of `colors` asks for colour c, and the mask has to include the pixel colours that
// later trials and moves will read here.
void seen_errors::measure(std::size_t i, const mat3& change, const vec3& difference,
                          std::uint16_t colors) {
    if (storage_ == seen_light_storage::kept) {
        // Every colour's light as seen, four colours to the lanes, each worked out as `times`
        // does; then the colours asked for are kept.
        std::array<std::array<float, 16>, 3> seen_here;
        for (int row = 0; row < 3; ++row) {
            for (int group = 0; group < 16; group += 4) {
                lanes v = change[3 * row] * load_lanes(&light_by_channel_[0][group]) +
                          change[3 * row + 1] * load_lanes(&light_by_channel_[1][group]) +
                          change[3 * row + 2] * load_lanes(&light_by_channel_[2][group]);
                std::memcpy(&seen_here[row][group], &v, sizeof v);
            }
        }
        // Each turn takes the lowest set bit and then clears it: a mask of 10100 in binary handles
        // colour 2, then colour 4, and stops at zero.
        for (unsigned rest = colors; rest != 0; rest &= rest - 1) {
            int c = std::countr_zero(rest);
            for (int channel = 0; channel < 3; ++channel) {
                seen_.get()[(static_cast<std::size_t>(c) * 3 + channel) * pixels_ + i] =
                    seen_here[channel][c];
            }
        }
    } else {
        // Each matrix entry has a plane of its own, so that the same entry of four neighbouring
        // pixels lies side by side for a lane load.
        for (int entry = 0; entry < 9; ++entry) {
            change_[entry * pixels_ + i] = change[entry];
        }
    }
    vec3 error = times(change, difference);
    error_x_[i] = error[0];
    error_y_[i] = error[1];
    error_z_[i] = error[2];
    error_size_[i] = length(error);
}

// Brings the stored errors up to date after pixel (x, y) goes from colour `from` to `to`. The
// lengths must be renewed together with the vectors, because trials subtract new lengths from the
// stored ones.
void seen_errors::move_errors(int x, int y, int from, int to) {
    bool inside =
        x >= blur_reach && x + blur_reach < width_ && y >= blur_reach && y + blur_reach < height_;
    if (!inside) {
        for_window(x, y, [&](std::size_t p, float weight) {
            vec3 error = moved_error(p, weight, from, to);
            error_x_[p] = error[0];
            error_y_[p] = error[1];
            error_z_[p] = error[2];
            error_size_[p] = length(error);
        });
    } else if (storage_ == seen_light_storage::kept) {
        move_inside_errors<seen_light_storage::kept>(x, y, from, to);
    } else {
        move_inside_errors<seen_light_storage::worked_out>(x, y, from, to);
    }
}

// Away from the edges each row of the window is four pixels side by side and one more, each
// worked out as moved_error and length do.
template <seen_light_storage storage>
void seen_errors::move_inside_errors(int x, int y, int from, int to) {
    // The four lanes and the single pixel after them cover exactly five columns; another span
    // would need a different split.
    static_assert(blur_span == 5);
    const lanes across{across_[0], across_[1], across_[2], across_[3]};
    for (int dy = 0; dy < blur_span; ++dy) {
        // The window's leftmost pixel in this row. No clamping is needed because the caller has
        // checked that the whole window lies inside. With a reach of 2 and a width of 100, pixel
        // (10, 20) starts its first row at 18 * 100 + 8 = 1808.
        std::size_t p = static_cast<std::size_t>(y - blur_reach + dy) * width_ + (x - blur_reach);
        lanes weight = across * down_[dy];
        seen_lanes seen_from;
        seen_lanes seen_to;
        if constexpr (storage == seen_light_storage::kept) {
            seen_from = {load_lanes(kept(from, 0) + p), load_lanes(kept(from, 1) + p),
                         load_lanes(kept(from, 2) + p)};
            seen_to = {load_lanes(kept(to, 0) + p), load_lanes(kept(to, 1) + p),
                       load_lanes(kept(to, 2) + p)};
        } else {
            change_lanes m;
            for (int entry = 0; entry < 9; ++entry) {
                m.entry[entry] = load_lanes(change(entry) + p);
            }
            seen_from = m.seen(light_[from]);
            seen_to = m.seen(light_[to]);
        }
        lanes ex = load_lanes(&error_x_[p]) + weight * (seen_to.x - seen_from.x);
        lanes ey = load_lanes(&error_y_[p]) + weight * (seen_to.y - seen_from.y);
        lanes ez = load_lanes(&error_z_[p]) + weight * (seen_to.z - seen_from.z);
        lanes size = square_root(ex * ex + ey * ey + ez * ez);
        std::memcpy(&error_x_[p], &ex, sizeof ex);
        std::memcpy(&error_y_[p], &ey, sizeof ey);
        std::memcpy(&error_z_[p], &ez, sizeof ez);
        std::memcpy(&error_size_[p], &size, sizeof size);
        std::size_t q = p + 4;
        // The lanes have written p to p + 3 only, so the fifth pixel still holds its old error
        // here and is moved once.
        vec3 error = moved_error(q, across_[4] * down_[dy], from, to);
        error_x_[q] = error[0];
        error_y_[q] = error[1];
        error_z_[q] = error[2];
        error_size_[q] = length(error);
    }
}

// Sums old length minus new length over the window, so a positive gain means the picture gets
// nearer to the target. An error shrinking from 0.5 to 0.3 adds 0.2, and one growing by as much
// takes 0.2 away.
float seen_errors::window_gain(int x, int y, int current, int color) const {
    float gain = 0;
    for_window(x, y, [&](std::size_t p, float weight) {
        gain += error_size_[p] - length(moved_error(p, weight, current, color));
    });
    return gain;
}

// Gain of giving b to (x, y) and a to (x2, y2), which must hold a and b now. Both changes are
// weighed in one pass because they partly cancel where the windows overlap; lengths are not
// linear, so adding two separate gains would give another answer.
float seen_errors::swap_gain(int x, int y, int x2, int y2, int a, int b) const {
    int down = y2 - y;
    bool inside = x >= blur_reach && x + 1 + blur_reach < width_ && y >= blur_reach &&
                  y + 1 + blur_reach < height_;
    // The right and the lower neighbour both give 1 here, and `down` tells them apart. The extra 1
    // in `inside` leaves room for the second window, which reaches one column or row further than
    // the first.
    if (inside && x2 - x + down == 1) {
        if (storage_ == seen_light_storage::kept) {
            return down == 0 ? inside_swap_gain<seen_light_storage::kept, 0>(x, y, a, b)
                             : inside_swap_gain<seen_light_storage::kept, 1>(x, y, a, b);
        }
        return down == 0 ? inside_swap_gain<seen_light_storage::worked_out, 0>(x, y, a, b)
                         : inside_swap_gain<seen_light_storage::worked_out, 1>(x, y, a, b);
    }
    auto weight_at = [&](int dx, int dy) {
        if (std::abs(dx) > blur_reach || std::abs(dy) > blur_reach) {
            return 0.0f;
        }
        return across_[dx + blur_reach] * down_[dy + blur_reach];
    };
    float gain = 0;
    // The box around both windows, cut to the picture. With a reach of 2, y = 0 and y2 = 1 give
    // rows 0 to 3. Box pixels outside one window get a zero weight from it.
    for (int py = std::max(std::min(y, y2) - blur_reach, 0);
         py <= std::min(std::max(y, y2) + blur_reach, height_ - 1); ++py) {
        for (int px = std::max(std::min(x, x2) - blur_reach, 0);
             px <= std::min(std::max(x, x2) + blur_reach, width_ - 1); ++px) {
            // Pixel (x, y) adds b - a with its weight here, (x2, y2) takes it away with its.
            float weight = weight_at(px - x, py - y) - weight_at(px - x2, py - y2);
            std::size_t p = static_cast<std::size_t>(py) * width_ + px;
            gain += error_size_[p] - length(moved_error(p, weight, a, b));
        }
    }
    return gain;
}

// Gains for the first `count` colours of `tried`, in the same order; entries past them stay zero.
// `count` must be 1 to 4, which `improve` ensures by returning early when it has nothing to try.
// Nothing stored changes, so a trial needs no undoing.
std::array<float, 4> seen_errors::gains(int x, int y, int current, const std::array<int, 4>& tried,
                                        int count) const {
    bool inside =
        x >= blur_reach && x + blur_reach < width_ && y >= blur_reach && y + blur_reach < height_;
    if (!inside) {
        std::array<float, 4> out{};
        for (int k = 0; k < count; ++k) {
            out[k] = window_gain(x, y, current, tried[k]);
        }
        return out;
    }
    if (storage_ == seen_light_storage::kept) {
        return inside_gains<seen_light_storage::kept>(x, y, current, tried, count);
    }
    return inside_gains<seen_light_storage::worked_out>(x, y, current, tried, count);
}

// Away from the edges each row of the two windows is four pixels side by side and one or
// two more. Spelt out for each direction, with the planes of both colours found once.
template <seen_light_storage storage, int down>
float seen_errors::inside_swap_gain(int x, int y, int a, int b) const {
    const auto& weights = swap_weights_[down];
    // Two windows one step apart cover 5 rows of 6 columns for the right neighbour and 6 rows of 5
    // columns for the lower one.
    constexpr int rows = blur_span + down;
    constexpr int columns = blur_span + 1 - down;
    std::array<const float*, 3> a_planes{};
    std::array<const float*, 3> b_planes{};
    if constexpr (storage == seen_light_storage::kept) {
        for (int channel = 0; channel < 3; ++channel) {
            a_planes[channel] = kept(a, channel);
            b_planes[channel] = kept(b, channel);
        }
    }
    lanes sum{};
    float rest = 0;
    for (int row = 0; row < rows; ++row) {
        std::size_t p = static_cast<std::size_t>(y - blur_reach + row) * width_ + (x - blur_reach);
        const auto& w = weights[row];
        lanes weight{w[0], w[1], w[2], w[3]};
        seen_lanes from;
        seen_lanes to;
        if constexpr (storage == seen_light_storage::kept) {
            from = {load_lanes(a_planes[0] + p), load_lanes(a_planes[1] + p),
                    load_lanes(a_planes[2] + p)};
            to = {load_lanes(b_planes[0] + p), load_lanes(b_planes[1] + p),
                  load_lanes(b_planes[2] + p)};
        } else {
            change_lanes m;
            for (int entry = 0; entry < 9; ++entry) {
                m.entry[entry] = load_lanes(change(entry) + p);
            }
            from = m.seen(light_[a]);
            to = m.seen(light_[b]);
        }
        // A positive weight moves the error towards b's light and a negative one towards a's, so
        // one formula serves the pixels nearer to either end of the swap.
        lanes mx = load_lanes(&error_x_[p]) + weight * (to.x - from.x);
        lanes my = load_lanes(&error_y_[p]) + weight * (to.y - from.y);
        lanes mz = load_lanes(&error_z_[p]) + weight * (to.z - from.z);
        sum += load_lanes(&error_size_[p]) - square_root(mx * mx + my * my + mz * mz);
        // Runs twice for the right neighbour, over columns 4 and 5, and once for the lower one.
        for (int column = 4; column < columns; ++column) {
            std::size_t q = p + column;
            vec3 seen_from;
            vec3 seen_to;
            if constexpr (storage == seen_light_storage::kept) {
                seen_from = {a_planes[0][q], a_planes[1][q], a_planes[2][q]};
                seen_to = {b_planes[0][q], b_planes[1][q], b_planes[2][q]};
            } else {
                seen_from = seen(q, a);
                seen_to = seen(q, b);
            }
            // As moved_error and length work it out.
            vec3 error{error_x_[q] + w[column] * (seen_to[0] - seen_from[0]),
                       error_y_[q] + w[column] * (seen_to[1] - seen_from[1]),
                       error_z_[q] + w[column] * (seen_to[2] - seen_from[2])};
            rest += error_size_[q] - length(error);
        }
    }
    return sum_of(sum) + rest;
}

// Away from the edges each row of the window is four pixels side by side and one more. The
// tried colours' work is spelt out for each count of them, so that their sums stay in
// registers; each lane adds up as the pixel's own sum would.
template <seen_light_storage storage, int count>
std::array<float, 4> seen_errors::inside_gains(int x, int y, int current,
                                               const std::array<int, 4>& tried) const {
    static_assert(blur_span == 5);
    auto each_tried = [](auto step) { unrolled<count>(step); };
    // The planes of the current colour's light as seen (kept), then each tried colour's.
    std::array<std::array<const float*, 3>, count + 1> planes{};
    if constexpr (storage == seen_light_storage::kept) {
        for (int channel = 0; channel < 3; ++channel) {
            planes[0][channel] = kept(current, channel);
            for (int k = 0; k < count; ++k) {
                planes[k + 1][channel] = kept(tried[k], channel);
            }
        }
    }
    std::array<lanes, count> sums{};
    // The fifth column's terms, the tried colours side by side in the lanes.
    lanes lasts{};
    const lanes across{across_[0], across_[1], across_[2], across_[3]};
    for (int dy = 0; dy < blur_span; ++dy) {
        std::size_t p = static_cast<std::size_t>(y - blur_reach + dy) * width_ + (x - blur_reach);
        lanes weight = across * down_[dy];
        float last_weight = across_[4] * down_[dy];
        std::size_t q = p + 4;
        // The row's errors and lengths are the same for all tried colours, so they are loaded once
        // and only the target colour varies below.
        lanes ex = load_lanes(&error_x_[p]);
        lanes ey = load_lanes(&error_y_[p]);
        lanes ez = load_lanes(&error_z_[p]);
        lanes size = load_lanes(&error_size_[p]);
        // Filled only when light is worked out; with kept light it stays unset, and `seen_at`
        // reads the planes instead.
        change_lanes m;
        if constexpr (storage == seen_light_storage::worked_out) {
            for (int entry = 0; entry < 9; ++entry) {
                m.entry[entry] = load_lanes(change(entry) + p);
            }
        }
        // Colour `color`, the `index`th of the current one and the tried ones, at the
        // row's first four pixels and at its fifth.
        auto seen_at = [&](int index, int color) {
            if constexpr (storage == seen_light_storage::kept) {
                const auto& at = planes[index];
                return seen_lanes{load_lanes(at[0] + p), load_lanes(at[1] + p),
                                  load_lanes(at[2] + p)};
            } else {
                return m.seen(light_[color]);
            }
        };
        auto last_at = [&](int index, int color) {
            if constexpr (storage == seen_light_storage::kept) {
                const auto& at = planes[index];
                return vec3{at[0][q], at[1][q], at[2][q]};
            } else {
                return seen(q, color);
            }
        };
        seen_lanes from = seen_at(0, current);
        // Every tried colour starts from the same stored error, never from another trial's result,
        // so the gains are independent alternatives.
        each_tried([&](auto k) {
            seen_lanes to = seen_at(k + 1, tried[k]);
            lanes mx = ex + weight * (to.x - from.x);
            lanes my = ey + weight * (to.y - from.y);
            lanes mz = ez + weight * (to.z - from.z);
            sums[k] += size - square_root(mx * mx + my * my + mz * mz);
        });
        // Lanes without a tried colour take the current one: they change nothing.
        vec3 last_from = last_at(0, current);
        std::array<vec3, 4> last_to{last_from, last_from, last_from, last_from};
        each_tried([&](auto k) { last_to[k] = last_at(k + 1, tried[k]); });
        auto last_lanes = [&](int channel) {
            return lanes{last_to[0][channel], last_to[1][channel], last_to[2][channel],
                         last_to[3][channel]} -
                   last_from[channel];
        };
        // Here a lane stands for a tried colour, not a pixel: the one error of pixel q is spread
        // to all four lanes and each adds its own colour's step.
        lanes mx = error_x_[q] + last_weight * last_lanes(0);
        lanes my = error_y_[q] + last_weight * last_lanes(1);
        lanes mz = error_z_[q] + last_weight * last_lanes(2);
        lasts += error_size_[q] - square_root(mx * mx + my * my + mz * mz);
    }
    std::array<float, 4> out{};
    // The four lanes of sums[k] are pixels of one colour and must be added together, while `lasts`
    // already has one total per colour, so only lane k of it belongs to this result.
    each_tried([&](auto k) { out[k] = sum_of(sums[k]) + lasts[k.value]; });
    return out;
}

template <seen_light_storage storage>
std::array<float, 4> seen_errors::inside_gains(int x, int y, int current,
                                               const std::array<int, 4>& tried, int count) const {
    // Turns the count known at run time into the constant that the unrolled version needs. A count
    // outside 1 to 3 is treated as 4, which reads all four entries of `tried`.
    switch (count) {
        case 1:
            return inside_gains<storage, 1>(x, y, current, tried);
        case 2:
            return inside_gains<storage, 2>(x, y, current, tried);
        case 3:
            return inside_gains<storage, 3>(x, y, current, tried);
        default:
            return inside_gains<storage, 4>(x, y, current, tried);
    }
}

}  // namespace zarnit
