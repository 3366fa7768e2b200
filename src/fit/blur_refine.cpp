#include "fit/blur_refine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "color/light_mix.h"
#include "common/parallel_tasks.h"

namespace zarnit {
namespace {

// The blur reaches this many logical pixels each way; beyond, a Gaussian of sigma one
// screen pixel weighs little, and the search costs the square of the reach.
constexpr int reach = 2;
constexpr int span = 2 * reach + 1;

using vec3 = std::array<float, 3>;
using mat3 = std::array<float, 9>;  ///< row major

vec3 operator+(const vec3& x, const vec3& y) { return {x[0] + y[0], x[1] + y[1], x[2] + y[2]}; }
vec3 operator-(const vec3& x, const vec3& y) { return {x[0] - y[0], x[1] - y[1], x[2] - y[2]}; }
vec3 operator*(float k, const vec3& v) { return {k * v[0], k * v[1], k * v[2]}; }
float length(const vec3& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

vec3 times(const mat3& m, const vec3& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// A Gaussian of sigma one screen pixel between logical pixels `spacing` screen pixels wide,
// each logical pixel's light spread evenly over its width.
std::array<float, span> blur_weights(int spacing) {
    std::array<float, span> w{};
    float sum = 0;
    for (int d = -reach; d <= reach; ++d) {
        float total = 0;
        for (int a = 0; a < spacing; ++a) {
            for (int b = 0; b < spacing; ++b) {
                float distance = static_cast<float>(d * spacing + b - a);
                total += std::exp(-0.5f * distance * distance);
            }
        }
        w[d + reach] = total;
        sum += total;
    }
    for (float& x : w) {
        x /= sum;
    }
    return w;
}

// How a small change of light near `light` shows: in CIELAB (by central differences), then
// turned into lightness, chroma and hue and each divided by the weight CIEDE2000 gives it
// there, so that the length of the result is the colour difference.
mat3 seen_change(const vec3& light) {
    // Linear sRGB to XYZ (normalised by the D65 white), then CIELAB's f and its slope.
    static constexpr mat3 to_xyz{0.4124564f / 0.95047f, 0.3575761f / 0.95047f,
                                 0.1804375f / 0.95047f, 0.2126729f,
                                 0.7151522f,            0.0721750f,
                                 0.0193339f / 1.08883f, 0.1191920f / 1.08883f,
                                 0.9503041f / 1.08883f};
    constexpr float epsilon = 216.0f / 24389.0f;
    constexpr float kappa = 24389.0f / 27.0f;
    vec3 xyz = times(to_xyz, light);
    vec3 f{};
    vec3 slope{};
    for (int i = 0; i < 3; ++i) {
        if (xyz[i] > epsilon) {
            f[i] = std::cbrt(xyz[i]);
            slope[i] = 1 / (3 * f[i] * f[i]);
        } else {
            f[i] = (kappa * xyz[i] + 16) / 116;
            slope[i] = kappa / 116;
        }
    }
    lab here{116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
    mat3 m{};
    for (int channel = 0; channel < 3; ++channel) {
        float dfx = slope[0] * to_xyz[0 + channel];
        float dfy = slope[1] * to_xyz[3 + channel];
        float dfz = slope[2] * to_xyz[6 + channel];
        m[0 + channel] = 116 * dfy;
        m[3 + channel] = 500 * (dfx - dfy);
        m[6 + channel] = 200 * (dfy - dfz);
    }
    float chroma = std::hypot(here.a, here.b);
    float along_a = chroma > 1e-3f ? here.a / chroma : 1.0f;
    float along_b = chroma > 1e-3f ? here.b / chroma : 0.0f;
    // CIEDE2000's hue term from the cosine and sine of the hue, without trigonometry.
    float c1 = along_a;
    float s1 = along_b;
    float c2 = 2 * c1 * c1 - 1;
    float s2 = 2 * s1 * c1;
    float c3 = c2 * c1 - s2 * s1;
    float s3 = s2 * c1 + c2 * s1;
    float c4 = 2 * c2 * c2 - 1;
    float s4 = 2 * s2 * c2;
    auto shifted = [](float c, float s, float degrees) {  // cos(angle - degrees)
        constexpr float to_radians = 3.14159265f / 180;
        return c * std::cos(degrees * to_radians) + s * std::sin(degrees * to_radians);
    };
    float t = 1 - 0.17f * shifted(c1, s1, 30) + 0.24f * c2 + 0.32f * shifted(c3, s3, -6) -
              0.20f * shifted(c4, s4, 63);
    float from_mid = (here.l - 50) * (here.l - 50);
    float lightness_weight = 1 + 0.015f * from_mid / std::sqrt(20 + from_mid);
    float chroma_weight = 1 + 0.045f * chroma;
    float hue_weight = 1 + 0.015f * chroma * t;
    for (int channel = 0; channel < 3; ++channel) {
        float da = m[3 + channel];
        float db = m[6 + channel];
        m[0 + channel] /= lightness_weight;
        m[3 + channel] = (along_a * da + along_b * db) / chroma_weight;
        m[6 + channel] = (-along_b * da + along_a * db) / hue_weight;
    }
    return m;
}

struct light_image {
    int width = 0;
    int height = 0;
    std::vector<vec3> pixels;
};

// Rows of the picture handed out in bands, each band a task of its own.
struct row_band {
    int start = 0;
    int settle = 0;  ///< the band's last rows, searched once every band has done the rest
    int end = 0;
};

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

light_image blurred(const light_image& image, const std::array<float, span>& across,
                    const std::array<float, span>& down, const std::vector<row_band>& bands) {
    auto pass = [&](const light_image& in, const std::array<float, span>& weights, int dx, int dy) {
        light_image out = in;
        in_bands(bands, [&](int from, int to) {
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < in.width; ++x) {
                    vec3 sum{};
                    for (int d = -reach; d <= reach; ++d) {
                        int sx = std::clamp(x + d * dx, 0, in.width - 1);
                        int sy = std::clamp(y + d * dy, 0, in.height - 1);
                        sum = sum + weights[d + reach] * in.pixels[sy * in.width + sx];
                    }
                    out.pixels[y * in.width + x] = sum;
                }
            }
        });
        return out;
    };
    return pass(pass(image, across, 1, 0), down, 0, 1);
}

class blur_search {
public:
    blur_search(const fit_target& target, const fit_geometry& geometry, const color_plan& plan,
                std::vector<std::uint8_t>& logical)
        : plan_(plan),
          logical_(logical),
          width_(target.width),
          height_(target.height),
          bands_(bands_of(target.height)) {
        for (int c = 0; c < 16; ++c) {
            const rgb& shown = target.colors_rgb[c];
            light_[c] = {static_cast<float>(srgb_to_linear(shown.r)),
                         static_cast<float>(srgb_to_linear(shown.g)),
                         static_cast<float>(srgb_to_linear(shown.b))};
        }
        across_ = blur_weights(geometry.pair_width);
        down_ = blur_weights(1);
        light_image wanted{width_, height_, std::vector<vec3>(target.pixels.size())};
        light_image shown{width_, height_, std::vector<vec3>(target.pixels.size())};
        for (std::size_t i = 0; i < target.pixels.size(); ++i) {
            linear_rgb light = lab_to_linear(target.pixels[i]);
            wanted.pixels[i] = {light.r, light.g, light.b};
            shown.pixels[i] = light_[logical[i]];
        }
        wanted_ = blurred(wanted, across_, down_, bands_).pixels;
        shown_ = blurred(shown, across_, down_, bands_).pixels;
        seen_.resize(wanted_.size());
        error_.resize(wanted_.size());
        error_size_.resize(wanted_.size());
        active_.assign(wanted_.size(), 1);
        next_active_.assign(wanted_.size(), 0);
    }

    /// One scan over the pixels worth trying (all of them after linearising the errors
    /// afresh, else those near a change of the last scan); returns how many changed.
    int scan(bool relinearise) {
        if (relinearise) {
            measure_errors();
            std::fill(active_.begin(), active_.end(), 1);
        }
        std::vector<std::vector<std::size_t>> changes(bands_.size());
        auto search_rows = [&](std::size_t band, int from, int to) {
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < width_; ++x) {
                    std::size_t q = static_cast<std::size_t>(y) * width_ + x;
                    if (active_[q] && improve(x, y)) {
                        changes[band].push_back(q);
                    }
                }
            }
        };
        int count = static_cast<int>(bands_.size());
        run_tasks(count, [&](int i) { search_rows(i, bands_[i].start, bands_[i].settle); });
        run_tasks(count, [&](int i) { search_rows(i, bands_[i].settle, bands_[i].end); });
        std::fill(next_active_.begin(), next_active_.end(), 0);
        int changed = 0;
        for (const auto& band : changes) {
            for (std::size_t q : band) {
                mark_around(static_cast<int>(q % width_), static_cast<int>(q / width_));
            }
            changed += static_cast<int>(band.size());
        }
        active_.swap(next_active_);
        return changed;
    }

private:
    // A change alters the error of the pixels in its window, and so what every pixel whose
    // window overlaps it could gain.
    void mark_around(int x, int y) {
        for (int py = std::max(y - 2 * reach, 0); py <= std::min(y + 2 * reach, height_ - 1);
             ++py) {
            for (int px = std::max(x - 2 * reach, 0); px <= std::min(x + 2 * reach, width_ - 1);
                 ++px) {
                next_active_[static_cast<std::size_t>(py) * width_ + px] = 1;
            }
        }
    }

    // Every pixel's error as seen, linearised halfway between the blurred target and the
    // blurred picture.
    void measure_errors() {
        in_bands(bands_, [&](int from, int to) {
            for (std::size_t i = static_cast<std::size_t>(from) * width_;
                 i < static_cast<std::size_t>(to) * width_; ++i) {
                vec3 middle = 0.5f * (wanted_[i] + shown_[i]);
                for (float& c : middle) {
                    c = std::clamp(c, 0.0f, 1.0f);
                }
                mat3 change = seen_change(middle);
                for (int c = 0; c < 16; ++c) {
                    seen_[i][c] = times(change, light_[c]);
                }
                error_[i] = times(change, shown_[i] - wanted_[i]);
                error_size_[i] = length(error_[i]);
            }
        });
    }

    template <typename Visit>
    void for_window(int x, int y, Visit visit) const {
        if (x >= reach && x < width_ - reach && y >= reach && y < height_ - reach) {
            // Away from the edges: no pixel of the window to leave out.
            std::size_t row = static_cast<std::size_t>(y - reach) * width_ + (x - reach);
            for (int dy = 0; dy < span; ++dy, row += width_) {
                for (int dx = 0; dx < span; ++dx) {
                    visit(row + dx, across_[dx] * down_[dy]);
                }
            }
            return;
        }
        for (int dy = -reach; dy <= reach; ++dy) {
            int py = y + dy;
            if (py < 0 || py >= height_) {
                continue;
            }
            for (int dx = -reach; dx <= reach; ++dx) {
                int px = x + dx;
                if (px >= 0 && px < width_) {
                    visit(static_cast<std::size_t>(py) * width_ + px,
                          across_[dx + reach] * down_[dy + reach]);
                }
            }
        }
    }

    bool improve(int x, int y) {
        std::size_t q = static_cast<std::size_t>(y) * width_ + x;
        const color_subset& set = plan_.regions[plan_.region_of[q]];
        int current = logical_[q];
        int best = current;
        // A change must win clearly, so that rounding cannot make two colours take turns.
        float best_gain = 1e-4f;
        for (int k = 0; k < set.count; ++k) {
            int color = set.colors[k];
            if (color == current) {
                continue;
            }
            float gain = 0;
            for_window(x, y, [&](std::size_t p, float weight) {
                vec3 moved = error_[p] + weight * (seen_[p][color] - seen_[p][current]);
                gain += error_size_[p] - length(moved);
            });
            if (gain > best_gain) {
                best_gain = gain;
                best = color;
            }
        }
        if (best == current) {
            return false;
        }
        vec3 step = light_[best] - light_[current];
        for_window(x, y, [&](std::size_t p, float weight) {
            error_[p] = error_[p] + weight * (seen_[p][best] - seen_[p][current]);
            error_size_[p] = length(error_[p]);
            shown_[p] = shown_[p] + weight * step;
        });
        logical_[q] = static_cast<std::uint8_t>(best);
        return true;
    }

    const color_plan& plan_;
    std::vector<std::uint8_t>& logical_;
    int width_;
    int height_;
    std::vector<row_band> bands_;
    std::array<vec3, 16> light_{};
    std::array<float, span> across_{};
    std::array<float, span> down_{};
    std::vector<vec3> wanted_;  ///< the target, blurred
    std::vector<vec3> shown_;   ///< the picture, blurred
    /// Every palette colour's light as seen at each pixel (through its linearisation).
    std::vector<std::array<vec3, 16>> seen_;
    std::vector<vec3> error_;
    std::vector<float> error_size_;
    std::vector<std::uint8_t> active_;  ///< pixels worth trying in this scan
    std::vector<std::uint8_t> next_active_;
};

}  // namespace

void refine_for_blur(const fit_target& target, const fit_geometry& geometry,
                     const color_plan& plan, std::vector<std::uint8_t>& logical, int rounds) {
    blur_search search(target, geometry, plan, logical);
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
