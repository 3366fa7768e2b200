#include "fit/char_pipeline.h"

#include <algorithm>
#include <bit>
#include <map>
#include <optional>

#include "color/lab_color.h"
#include "color/light_mix.h"
#include "common/error.h"
#include "fit/glyphs/char_start.h"
#include "fit/glyphs/glyph_codes.h"
#include "fit/glyphs/multicolor_glyph_choice.h"
#include "fit/glyphs/multicolor_screen_reading.h"
#include "fit/plan/dither.h"
#include "fit/search/blur_refine.h"
#include "fit/target/one_to_one.h"
#include "formats/font_file.h"
#include "view/char_renderer.h"

namespace zarnit {
namespace {

// Rounds of redrawing the glyphs and choosing every cell's glyph and colour again.
constexpr int glyph_rounds = 3;
// Rounds of choosing every cell's glyph and colour of a font again; a third round changes
// little.
constexpr int font_rounds = 2;
// The background of a font's screen is tried on every `font_trial_rows`th row of cells:
// every colour by the plain nearest glyphs, then the `font_trial_backgrounds` best of them
// and the background a bitmap would take by one round of the glyph choice.
constexpr int font_trial_rows = 4;
constexpr int font_trial_backgrounds = 3;

bool diffuses(dither_kind kind) {
    return kind == dither_kind::floyd_steinberg || kind == dither_kind::atkinson;
}

bool default_tone(const tone_settings& tone) {
    return tone.brightness == 0.0 && tone.contrast == 1.0 && tone.saturation == 1.0 &&
           tone.gamma == 1.0;
}

vec3 light_of(const rgb& color) {
    return {static_cast<float>(srgb_to_linear(color.r)),
            static_cast<float>(srgb_to_linear(color.g)),
            static_cast<float>(srgb_to_linear(color.b))};
}

std::array<vec3, 16> light_of_colors(const fit_target& target);
std::vector<vec3> blurred_wanted(const fit_target& target);

glyph_target glyph_target_of(const fit_target& target, int background) {
    glyph_target out;
    out.width = target.width;
    out.height = target.height;
    out.background = background;
    out.light = light_of_colors(target);
    out.wanted = blurred_wanted(target);
    return out;
}

// Every cell's best two colours, one of them the background, as a hires bitmap fit over
// one background finds them: where the glyph choice starts.
std::vector<std::uint8_t> cell_bitmaps(const fit_target& target, const fit_geometry& geometry,
                                       dither_kind dither, int background) {
    // A cell of two colours, one of them shared, is planned as a hires sprite block is.
    constexpr fit_mode one_own_color = fit_mode::escos_hires;
    // As for hires bitmaps: with error diffusion a cell's colours count most for what they
    // show mixed.
    float mix_weight = dither == dither_kind::none ? 0.0f : diffuses(dither) ? 4.0f : 0.5f;
    color_plan plan = plan_colors(target, geometry, one_own_color, {background}, mix_weight);
    std::vector<std::uint8_t> logical = dither_picture(target, plan, dither);
    if (diffuses(dither)) {
        constexpr int search_scans = 4;
        refine_for_blur(target, geometry, plan, logical, search_scans);
    }
    return logical;
}

indexed_image picture_of(const std::vector<std::uint8_t>& logical, int width, int height) {
    indexed_image picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.set(x, y, logical[static_cast<std::size_t>(y) * width + x]);
        }
    }
    return picture;
}

std::array<vec3, 16> light_of_colors(const fit_target& target) {
    std::array<vec3, 16> light{};
    for (int c = 0; c < palette_size; ++c) {
        light[static_cast<std::size_t>(c)] =
            light_of(target.colors_rgb[static_cast<std::size_t>(c)]);
    }
    return light;
}

std::vector<vec3> blurred_wanted(const fit_target& target) {
    std::vector<vec3> wanted(target.pixels.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        linear_rgb light = lab_to_linear(target.pixels[i]);
        wanted[i] = {light.r, light.g, light.b};
    }
    return blurred_light(std::move(wanted), target.width, target.height);
}

std::optional<char_screen> exact_char_screen(const indexed_image& picture,
                                             const fit_options& options) {
    switch (options.mode) {
        case fit_mode::chars_multicolor:
            return exact_multicolor_char_screen(picture, options.glyph_limit);
        case fit_mode::ecm:
            return exact_ecm_char_screen(picture, options.glyph_limit);
        case fit_mode::petscii:
            // The glyphs are the font's: its screens are found by the fit itself.
            return std::nullopt;
        default:
            return exact_hires_char_screen(picture, options.glyph_limit);
    }
}

char_fit_result finish(char_screen screen) {
    char_fit_result result;
    result.screen = std::move(screen);
    result.shown = render_char_screen(result.screen);
    result.output = to_output_picture(result.shown, 1);
    return result;
}

template <typename Stage>
char_fit_result fit_multicolor_chars(fit_target& target, int background, const fit_options& options,
                                     Stage stage) {
    multicolor_glyph_target glyphs;
    glyphs.width = target.width;
    glyphs.height = target.height;
    glyphs.shared = choose_multicolor_shared(target, background);
    stage("dithering");
    glyphs.light = light_of_colors(target);
    glyph_screen start = multicolor_start(target, glyphs.shared, glyphs.light, options.dither);
    glyphs.wanted = blurred_wanted(target);
    stage("choosing glyphs");
    glyph_screen chosen =
        choose_multicolor_glyphs(glyphs, start, options.glyph_limit, glyph_rounds);
    return finish(char_screen_of(chosen, char_screen_kind::multicolor,
                                 {glyphs.shared[0], glyphs.shared[1], glyphs.shared[2], 0}));
}

// Every cell's glyph of the font nearest to its bitmap (the fewest pixels apart), in the
// bitmap's colour.
glyph_screen nearest_font_glyphs(const glyph_screen& bitmaps,
                                 const std::vector<std::array<std::uint8_t, glyph_bytes>>& font) {
    glyph_screen out;
    for (const auto& rows : font) {
        glyph_bits bits = 0;
        for (int y = 0; y < char_height; ++y) {
            for (int x = 0; x < char_width; ++x) {
                if ((rows[static_cast<std::size_t>(y)] >> (char_width - 1 - x)) & 1) {
                    bits |= glyph_bits{1} << (y * char_width + x);
                }
            }
        }
        out.glyphs.push_back(bits);
    }
    for (std::size_t cell = 0; cell < bitmaps.glyph_of.size(); ++cell) {
        glyph_bits wanted = bitmaps.glyphs[static_cast<std::size_t>(bitmaps.glyph_of[cell])];
        int best = 0;
        for (std::size_t g = 1; g < out.glyphs.size(); ++g) {
            if (std::popcount(out.glyphs[g] ^ wanted) <
                std::popcount(out.glyphs[static_cast<std::size_t>(best)] ^ wanted)) {
                best = static_cast<int>(g);
            }
        }
        out.glyph_of.push_back(best);
        out.color_of.push_back(bitmaps.color_of[cell]);
    }
    return out;
}

// The screen of a font's glyphs: codes are the glyphs' places in the font, which the screen
// holds whole.
char_screen font_char_screen(const glyph_screen& screen,
                             const std::vector<std::array<std::uint8_t, glyph_bytes>>& font,
                             int background) {
    char_screen out;
    out.kind = char_screen_kind::hires;
    out.backgrounds[0] = background;
    out.glyphs = font;
    for (std::size_t cell = 0; cell < screen.glyph_of.size(); ++cell) {
        out.codes[cell] = static_cast<std::uint8_t>(screen.glyph_of[cell]);
        out.colors[cell] = static_cast<std::uint8_t>(screen.color_of[cell]);
    }
    return out;
}

// The mean CIEDE2000 between the blurred wanted and shown light.
double screen_error(const glyph_target& target, const glyph_screen& screen) {
    std::vector<vec3> shown = blurred_screen_light(target, screen);
    double total = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const vec3& a = target.wanted[i];
        const vec3& b = shown[i];
        total +=
            ciede2000_float(linear_to_lab({a[0], a[1], a[2]}), linear_to_lab({b[0], b[1], b[2]}));
    }
    return shown.empty() ? 0 : total / static_cast<double>(shown.size());
}

// Every `every`th row of cells of the picture, one under the other.
rgb_image cell_rows(const rgb_image& picture, int every) {
    rgb_image out;
    out.width = picture.width;
    for (int y = 0; y < picture.height; ++y) {
        if (y / char_height % every == 0) {
            auto row = picture.pixels.begin() + static_cast<std::ptrdiff_t>(y) * picture.width;
            out.pixels.insert(out.pixels.end(), row, row + picture.width);
            ++out.height;
        }
    }
    return out;
}

// Every cell of a picture of at most two colours, one of them `background`, as its own
// glyph in its other colour.
glyph_screen cells_as_glyphs(const std::vector<std::uint8_t>& logical, int width, int height,
                             int background) {
    glyph_screen cells;
    int columns = width / char_width;
    for (int cell = 0; cell < columns * (height / char_height); ++cell) {
        glyph_bits bits = 0;
        int color = background;
        for (int y = 0; y < char_height; ++y) {
            for (int x = 0; x < char_width; ++x) {
                std::size_t at =
                    static_cast<std::size_t>(cell / columns * char_height + y) * width +
                    static_cast<std::size_t>(cell % columns * char_width + x);
                if (logical[at] != background) {
                    bits |= glyph_bits{1} << (y * char_width + x);
                    color = logical[at];
                }
            }
        }
        cells.glyph_of.push_back(static_cast<int>(cells.glyphs.size()));
        cells.glyphs.push_back(bits);
        cells.color_of.push_back(color);
    }
    return cells;
}

// The background of a screen of the font's glyphs: the one a bitmap would take
// (`suggested`) is often not the best for the font's few shapes. The backgrounds are tried
// on a part of the picture, the cheap way first (see font_trial_rows).
int font_background(const rgb_image& scaled, const fit_options& options, fit_geometry geometry,
                    const font_glyphs& font, int suggested) {
    rgb_image rows = cell_rows(scaled, font_trial_rows);
    fit_target trial = make_target(rows, shown_colors(options.mode, options.palette));
    geometry.logical_height = rows.height;
    glyph_target glyphs = glyph_target_of(trial, suggested);
    auto start_over = [&](int background, dither_kind dither) {
        std::vector<std::uint8_t> logical = cell_bitmaps(trial, geometry, dither, background);
        return nearest_font_glyphs(cells_as_glyphs(logical, trial.width, trial.height, background),
                                   font);
    };
    std::vector<std::pair<double, int>> ranked;
    for (int background = 0; background < palette_size; ++background) {
        glyphs.background = background;
        ranked.push_back(
            {screen_error(glyphs, start_over(background, dither_kind::none)), background});
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<int> tried = {suggested};
    for (int k = 0; k < font_trial_backgrounds; ++k) {
        if (ranked[static_cast<std::size_t>(k)].second != suggested) {
            tried.push_back(ranked[static_cast<std::size_t>(k)].second);
        }
    }
    int best = suggested;
    double best_error = 0;
    for (int background : tried) {
        glyphs.background = background;
        double error =
            screen_error(glyphs, assign_glyphs(glyphs, start_over(background, options.dither), 1));
        if (background == suggested || error < best_error) {
            best = background;
            best_error = error;
        }
    }
    return best;
}

template <typename Stage>
char_fit_result fit_ecm(const fit_target& target, const fit_options& options, Stage stage) {
    stage("dithering");
    ecm_start_screen start = ecm_start(target, light_of_colors(target), options.dither);
    glyph_target glyphs = glyph_target_of(target, start.backgrounds[0]);
    stage("choosing glyphs");
    glyph_screen chosen = choose_glyphs(glyphs, start.screen,
                                        std::min(options.glyph_limit, ecm_glyphs), glyph_rounds);
    return finish(ecm_char_screen(chosen, start.backgrounds));
}

}  // namespace

char_fit_result fit_char_screen(const rgb_image& source, const fit_options& options,
                                const stage_callback& on_stage) {
    auto stage = [&](const char* name) {
        if (on_stage) {
            on_stage(name);
        }
    };
    fit_geometry g = geometry_for(options);
    if (takes_one_to_one(source, options, g) && default_tone(options.tone)) {
        if (auto logical = exact_palette_pixels(source, g)) {
            indexed_image picture = picture_of(*logical, g.logical_width, g.logical_height);
            if (auto screen = exact_char_screen(picture, options)) {
                return finish(std::move(*screen));
            }
        }
    }
    font_glyphs font = options.font;
    if (options.mode == fit_mode::petscii && font.empty()) {
        font = read_font_file(options.font_path, options.half);
    }
    stage("scaling");
    rgb_image scaled = scaled_source(source, options, g);
    fit_target target = make_target(scaled, shown_colors(options.mode, options.palette));
    stage("choosing colours");
    if (options.mode == fit_mode::ecm) {
        return fit_ecm(target, options, stage);
    }
    int background = choose_shared_colors(target, g, fit_mode::escos_hires).at(0);
    if (options.mode == fit_mode::petscii) {
        background = font_background(scaled, options, g, font, background);
    }
    if (options.mode == fit_mode::chars_multicolor) {
        return fit_multicolor_chars(target, background, options, stage);
    }
    stage("dithering");
    std::vector<std::uint8_t> logical = cell_bitmaps(target, g, options.dither, background);
    std::optional<glyph_screen> start =
        glyphs_of_picture(picture_of(logical, g.logical_width, g.logical_height), background);
    check(start.has_value(), "internal error: a cell holds two colours besides the background");
    if (options.mode == fit_mode::petscii) {
        stage("choosing glyphs");
        glyph_screen chosen = assign_glyphs(glyph_target_of(target, background),
                                            nearest_font_glyphs(*start, font), font_rounds);
        return finish(font_char_screen(chosen, font, background));
    }
    stage("choosing glyphs");
    glyph_screen chosen = choose_glyphs(glyph_target_of(target, background), *start,
                                        options.glyph_limit, glyph_rounds);
    return finish(hires_char_screen(chosen, background));
}

}  // namespace zarnit
