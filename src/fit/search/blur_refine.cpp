#include "fit/search/blur_refine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "color/gaussian_weights.h"
#include "color/light_mix.h"
#include "common/parallel_tasks.h"
#include "fit/search/seen_errors.h"

namespace zarnit {
namespace {

constexpr int reach = blur_reach;

// The spread of lightness (CIELAB units) at which the lightness error's extra weight is
// halved: below it an area counts as flat.
constexpr float flat_spread = 4.0f;

blur_weights weights_for(int spacing) {
    blur_weights w{};
    gaussian_weights(w, spacing);
    return w;
}

// Rows of the picture handed out in bands, each band a task of its own.
struct row_band {
    int start = 0;
    int settle = 0;  ///< the band's last rows, searched once every band has done the rest
    int end = 0;
};

// Up to this many pixels (a 512 x 512 picture, 48 MB) every colour's light as seen is kept,
// which makes the trials faster; a larger picture works it out where a trial asks, in 36
// bytes a pixel instead of 192.
constexpr std::size_t most_pixels_with_kept_light = 512 * 512;
constexpr std::uint16_t all_colors = 0xffff;

// Bands of about this many rows are searched side by side. A change alters the error
// `reach` rows each way and a trial reads as far, so a band leaves its last 2 * reach rows
// until all bands have done the rest: bands at work at the same time never meet, and the
// result is the same however many threads there are.
constexpr int band_rows = 32;

std::vector<row_band> bands_of(int height) {
    int count = std::max(1, height / band_rows);
    std::vector<row_band> bands;
    for (int i = 0; i < count; ++i) {
        row_band band;
        band.start = i * height / count;
        band.end = (i + 1) * height / count;
        band.settle = i + 1 < count ? band.end - 2 * reach : band.end;
        bands.push_back(band);
    }
    return bands;
}

void in_bands(const std::vector<row_band>& bands, const std::function<void(int, int)>& rows) {
    run_tasks(static_cast<int>(bands.size()), [&](int i) { rows(bands[i].start, bands[i].end); });
}

// Rows [from, to) of a picture blurred across and then down, its edges repeated outwards;
// `light(i)` is the light of pixel i. A value comes out the same however the rows are split,
// so that the picture is blurred a band at a time.
template <typename Light>
std::vector<vec3> blurred_rows(int width, int height, const Light& light,
                               const blur_weights& across, const blur_weights& down, int from,
                               int to) {
    int first = std::max(from - reach, 0);
    int last = std::min(to + reach, height);
    std::vector<vec3> row(width);
    std::vector<vec3> across_rows(static_cast<std::size_t>(last - first) * width);
    for (int y = first; y < last; ++y) {
        for (int x = 0; x < width; ++x) {
            row[x] = light(static_cast<std::size_t>(y) * width + x);
        }
        vec3* out = &across_rows[static_cast<std::size_t>(y - first) * width];
        for (int x = 0; x < width; ++x) {
            vec3 sum{};
            for (int d = -reach; d <= reach; ++d) {
                sum = sum + across[d + reach] * row[std::clamp(x + d, 0, width - 1)];
            }
            out[x] = sum;
        }
    }
    std::vector<vec3> out(static_cast<std::size_t>(to - from) * width);
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < width; ++x) {
            vec3 sum{};
            for (int d = -reach; d <= reach; ++d) {
                int sy = std::clamp(y + d, 0, height - 1);
                sum = sum + down[d + reach] *
                                across_rows[static_cast<std::size_t>(sy - first) * width + x];
            }
            out[static_cast<std::size_t>(y - from) * width + x] = sum;
        }
    }
    return out;
}

class blur_search {
public:
    blur_search(const fit_target& target, const fit_geometry& geometry, const color_plan& plan,
                std::vector<std::uint8_t>& logical, const search_calm& calm,
                seen_light_storage storage)
        : target_(target),
          plan_(plan),
          logical_(logical),
          calm_(calm),
          width_(target.width),
          height_(target.height),
          bands_(bands_of(target.height)) {
        for (int c = 0; c < 16; ++c) {
            const rgb& shown = target.colors_rgb[c];
            light_[c] = {static_cast<float>(srgb_to_linear(shown.r)),
                         static_cast<float>(srgb_to_linear(shown.g)),
                         static_cast<float>(srgb_to_linear(shown.b))};
        }
        across_ = weights_for(geometry.pair_width);
        down_ = weights_for(1);
        shown_.resize(logical_.size());
        in_bands(bands_, [&](int from, int to) {
            std::vector<vec3> rows = blurred_rows(
                width_, height_, [&](std::size_t i) { return light_[logical_[i]]; }, across_, down_,
                from, to);
            std::copy(rows.begin(), rows.end(),
                      shown_.begin() + static_cast<std::ptrdiff_t>(from) * width_);
        });
        errors_.emplace(width_, height_, across_, down_, light_, storage);
        for (const color_subset& region : plan_.regions) {
            region_masks_.push_back(region.mask());
        }
        active_.assign(shown_.size(), 1);
        next_active_.assign(shown_.size(), 0);
        changed_.assign(shown_.size(), 0);
        near_change_.assign(shown_.size(), 0);
        if (storage == seen_light_storage::kept) {
            find_needed_colors();
        }
        if (calm_.lightness_emphasis > 0) {
            find_lightness_weights();
        }
    }

    /// One scan over the pixels worth trying (all of them after linearising the errors
    /// afresh, else those near a change of the last scan); returns how many changed.
    int scan(bool relinearise) {
        if (relinearise) {
            measure_errors();
            std::fill(active_.begin(), active_.end(), 1);
        }
        // Each task marks the pixels it changes, all in its own rows, and counts them.
        std::vector<int> changes(2 * bands_.size());
        auto search_rows = [&](std::size_t task, int from, int to) {
            int changed = 0;
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < width_; ++x) {
                    std::size_t q = static_cast<std::size_t>(y) * width_ + x;
                    if (!active_[q]) {
                        continue;
                    }
                    if (improve(x, y)) {
                        changed_[q] = 1;
                        changed += 1;
                    } else if (auto other = swap_with_neighbour(x, y, to)) {
                        changed_[q] = 1;
                        changed_[*other] = 1;
                        changed += 2;
                    }
                }
            }
            changes[task] = changed;
        };
        int count = static_cast<int>(bands_.size());
        run_tasks(count, [&](int i) { search_rows(i, bands_[i].start, bands_[i].settle); });
        run_tasks(count, [&](int i) { search_rows(count + i, bands_[i].settle, bands_[i].end); });
        int changed = 0;
        for (int band_changes : changes) {
            changed += band_changes;
        }
        mark_around_changes();
        active_.swap(next_active_);
        return changed;
    }

private:
    // A change alters the error of the pixels in its window, and so what every pixel whose
    // window overlaps it could gain: the pixels up to 2 * reach away from a changed one, each
    // way, are worth trying next. Marked across the rows, then down, a band of rows at a
    // time.
    void mark_around_changes() {
        in_bands(bands_, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                mark_across(y);
            }
        });
        in_bands(bands_, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                std::uint8_t* out = &next_active_[static_cast<std::size_t>(y) * width_];
                std::fill(out, out + width_, 0);
                for (int py = std::max(y - 2 * reach, 0);
                     py <= std::min(y + 2 * reach, height_ - 1); ++py) {
                    const std::uint8_t* row = &near_change_[static_cast<std::size_t>(py) * width_];
                    for (int x = 0; x < width_; ++x) {
                        out[x] |= row[x];
                    }
                }
            }
        });
    }

    // Row y of `near_change_`: 1 where a pixel of row y up to 2 * reach away changed. Clears
    // the row's changes for the next scan.
    void mark_across(int y) {
        std::uint8_t* row = &changed_[static_cast<std::size_t>(y) * width_];
        std::uint8_t* out = &near_change_[static_cast<std::size_t>(y) * width_];
        int last = -4 * reach - 1;  // the last changed pixel up to x + 2 * reach, none at first
        for (int x = 0; x < std::min(2 * reach, width_); ++x) {
            if (row[x]) {
                last = x;
            }
        }
        for (int x = 0; x < width_; ++x) {
            if (x + 2 * reach < width_ && row[x + 2 * reach]) {
                last = x + 2 * reach;
            }
            out[x] = last >= x - 2 * reach ? 1 : 0;
        }
        std::fill(row, row + width_, 0);
    }

    // A pixel's light is asked for, as seen there, in the colours that the pixels whose
    // window holds it have or may take.
    void find_needed_colors() {
        std::vector<std::uint16_t> own(logical_.size());
        for (std::size_t i = 0; i < own.size(); ++i) {
            own[i] =
                static_cast<std::uint16_t>(region_masks_[plan_.region_of[i]] | 1u << logical_[i]);
        }
        std::vector<std::uint16_t> across(own.size());
        needed_.assign(own.size(), 0);
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                std::uint16_t m = 0;
                for (int px = std::max(x - reach, 0); px <= std::min(x + reach, width_ - 1); ++px) {
                    m |= own[static_cast<std::size_t>(y) * width_ + px];
                }
                across[static_cast<std::size_t>(y) * width_ + x] = m;
            }
        }
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                std::uint16_t m = 0;
                for (int py = std::max(y - reach, 0); py <= std::min(y + reach, height_ - 1);
                     ++py) {
                    m |= across[static_cast<std::size_t>(py) * width_ + x];
                }
                needed_[static_cast<std::size_t>(y) * width_ + x] = m;
            }
        }
    }

    // The lightness error weighs more where the target is flat, where noise shows most: by
    // the spread of the target's lightness over the pixel's window.
    void find_lightness_weights() {
        lightness_weight_.assign(logical_.size(), 1.0f);
        in_bands(bands_, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < width_; ++x) {
                    double sum = 0;
                    double squares = 0;
                    int n = 0;
                    for (int py = std::max(y - reach, 0); py <= std::min(y + reach, height_ - 1);
                         ++py) {
                        for (int px = std::max(x - reach, 0); px <= std::min(x + reach, width_ - 1);
                             ++px) {
                            double l = target_.pixels[target_.index(px, py)].l;
                            sum += l;
                            squares += l * l;
                            ++n;
                        }
                    }
                    double mean = sum / n;
                    float spread =
                        static_cast<float>(std::sqrt(std::max(0.0, squares / n - mean * mean)));
                    lightness_weight_[static_cast<std::size_t>(y) * width_ + x] =
                        1 + calm_.lightness_emphasis * flat_spread / (flat_spread + spread);
                }
            }
        });
    }

    // Every pixel's error as seen, linearised halfway between the blurred target and the
    // blurred picture. The blurred target is worked out again a band at a time, which costs
    // less than keeping it (12 bytes a pixel).
    void measure_errors() {
        auto target_light = [&](std::size_t i) {
            linear_rgb light = lab_to_linear(target_.pixels[i]);
            return vec3{light.r, light.g, light.b};
        };
        in_bands(bands_, [&](int from, int to) {
            std::vector<vec3> wanted =
                blurred_rows(width_, height_, target_light, across_, down_, from, to);
            std::size_t first = static_cast<std::size_t>(from) * width_;
            for (std::size_t i = first; i < static_cast<std::size_t>(to) * width_; ++i) {
                const vec3& want = wanted[i - first];
                vec3 middle = 0.5f * (want + shown_[i]);
                for (float& c : middle) {
                    c = std::clamp(c, 0.0f, 1.0f);
                }
                mat3 change = seen_change(middle);
                if (!lightness_weight_.empty()) {
                    for (int channel = 0; channel < 3; ++channel) {
                        change[channel] *= lightness_weight_[i];
                    }
                }
                errors_->measure(i, change, shown_[i] - want,
                                 needed_.empty() ? all_colors : needed_[i]);
            }
        });
    }

    bool improve(int x, int y) {
        std::size_t q = static_cast<std::size_t>(y) * width_ + x;
        const color_subset& set = plan_.regions[plan_.region_of[q]];
        int current = logical_[q];
        std::array<int, 4> tried{};
        int count = 0;
        for (int k = 0; k < set.count; ++k) {
            if (set.colors[k] != current) {
                tried[count++] = set.colors[k];
            }
        }
        if (count == 0) {
            return false;
        }
        std::array<float, 4> gains = errors_->gains(x, y, current, tried, count);
        int best = current;
        // A change must win clearly, so that rounding cannot make two colours take turns.
        float best_gain = 1e-4f;
        for (int k = 0; k < count; ++k) {
            if (gains[k] > best_gain) {
                best_gain = gains[k];
                best = tried[k];
            }
        }
        if (best == current) {
            return false;
        }
        change_pixel(x, y, best);
        return true;
    }

    void change_pixel(int x, int y, int color) {
        std::size_t q = static_cast<std::size_t>(y) * width_ + x;
        int current = logical_[q];
        vec3 step = light_[color] - light_[current];
        errors_->move(x, y, current, color,
                      [&](std::size_t p, float weight) { shown_[p] = shown_[p] + weight * step; });
        logical_[q] = static_cast<std::uint8_t>(color);
    }

    bool allows(std::size_t q, int color) const {
        return (region_masks_[plan_.region_of[q]] >> color) & 1u;
    }

    // Swaps the pixel's colour with its right or lower neighbour's where that wins clearly.
    // A lower neighbour only in rows before `last_row`, the end of the rows this task
    // searches, so that bands at work side by side still never meet.
    std::optional<std::size_t> swap_with_neighbour(int x, int y, int last_row) {
        std::size_t q = static_cast<std::size_t>(y) * width_ + x;
        int a = logical_[q];
        int best_x = -1;
        int best_y = -1;
        float best_gain = 1e-4f;
        const std::array<std::array<int, 2>, 2> steps{{{1, 0}, {0, 1}}};
        for (const auto& [dx, dy] : steps) {
            int x2 = x + dx;
            int y2 = y + dy;
            if (x2 >= width_ || y2 >= last_row) {
                continue;
            }
            std::size_t q2 = static_cast<std::size_t>(y2) * width_ + x2;
            int b = logical_[q2];
            if (a == b || !allows(q, b) || !allows(q2, a)) {
                continue;
            }
            float gain = errors_->swap_gain(x, y, x2, y2, a, b);
            if (gain > best_gain) {
                best_gain = gain;
                best_x = x2;
                best_y = y2;
            }
        }
        if (best_x < 0) {
            return std::nullopt;
        }
        std::size_t q2 = static_cast<std::size_t>(best_y) * width_ + best_x;
        int b = logical_[q2];
        change_pixel(x, y, b);
        change_pixel(best_x, best_y, a);
        return q2;
    }

    const fit_target& target_;
    const color_plan& plan_;
    std::vector<std::uint8_t>& logical_;
    search_calm calm_;
    int width_;
    int height_;
    std::vector<row_band> bands_;
    blur_weights across_{};
    blur_weights down_{};
    std::optional<seen_errors> errors_;
    std::array<vec3, 16> light_{};
    std::vector<vec3> shown_;            ///< the picture, blurred
    std::vector<std::uint16_t> needed_;  ///< where light is kept: per pixel, the colours asked
    std::vector<std::uint8_t> active_;   ///< pixels worth trying in this scan
    std::vector<std::uint8_t> next_active_;
    std::vector<std::uint8_t> changed_;      ///< pixels changed in this scan
    std::vector<std::uint8_t> near_change_;  ///< pixels up to 2 * reach across from a change
    std::vector<float> lightness_weight_;  ///< per pixel; empty when all are 1
    std::vector<std::uint16_t> region_masks_;  ///< each region's colours, a bit per colour
};

}  // namespace

void refine_for_blur(const fit_target& target, const fit_geometry& geometry, const color_plan& plan,
                     std::vector<std::uint8_t>& logical, int rounds, const search_calm& calm) {
    refine_for_blur(target, geometry, plan, logical, rounds, calm,
                    logical.size() <= most_pixels_with_kept_light ? seen_light_storage::kept
                                                                  : seen_light_storage::worked_out);
}

void refine_for_blur(const fit_target& target, const fit_geometry& geometry, const color_plan& plan,
                     std::vector<std::uint8_t>& logical, int rounds, const search_calm& calm,
                     seen_light_storage storage) {
    blur_search search(target, geometry, plan, logical, calm, storage);
    for (int round = 0; round < rounds; ++round) {
        // Linearised afresh every other scan: the scan between settles the changes that
        // the last one started, which measured better than either more or fewer.
        bool relinearise = round % 2 == 0;
        if (search.scan(relinearise) == 0 && relinearise) {
            break;
        }
    }
}

}  // namespace zarnit
