#include "fit/fit_pipeline.h"

#include <algorithm>

#include "color/palette.h"
#include "common/error.h"
#include "fit/fit_conversion.h"
#include "fit/plan/dither.h"
#include "fit/plan/sprite_color_forcing.h"
#include "fit/search/blur_refine.h"
#include "fit/search/unreached_areas.h"
#include "fit/target/one_to_one.h"
#include "fit/target/picture_scaling.h"
#include "fit/target/tone_adjust.h"

namespace zarnit {
namespace {

rgb palette_rgb(int index) {
    return rgb_of_packed(palette[static_cast<std::size_t>(index) & 15]);
}

// In these modes zarnit's choice of background decides how every cell is split into colour
// sources, so the background zarnit finds must be the one the colours were chosen for.
bool needs_found_background(fit_mode mode) {
    return mode == fit_mode::fli || mode == fit_mode::mci || mode == fit_mode::asslace;
}

bool diffuses(dither_kind kind) {
    return kind == dither_kind::floyd_steinberg || kind == dither_kind::atkinson;
}

// How much the mixes of a set's colours count when colours are first chosen. Measured by
// bench/fit_photos.sh with error diffusion and the search that follows it: a hires cell's
// two colours are worth most for what they show mixed (ratio 0.763 at 0.5, 0.745 at 4), and
// FLI rows gain from the term too (0.684 without, 0.672 at 0.5).
float mix_weight_for(fit_mode mode, dither_kind kind) {
    if (kind == dither_kind::none) {
        return 0.0f;
    }
    if (!diffuses(kind)) {
        return mode == fit_mode::fli ? 0.0f : 0.5f;
    }
    return mode == fit_mode::hires ? 4.0f : 0.5f;
}

// Scans of the search after error diffusion: two linearisations, each followed by a scan
// that settles its changes. Six scans measured the same to within 0.003 and took half as
// long again; three left the last changes unsettled. Asslace takes one linearisation: its
// error stays far inside the mode's bound (0.897 of the naive render's against 0.883 with
// two, bound 1.35), and its two frames make it the slowest mode.
int search_rounds(fit_mode mode) {
    return mode == fit_mode::asslace ? 2 : 4;
}

// Planning again for the dithered aim wins in the multicolor modes (measured by
// bench/fit_photos.sh: multicolor 0.79 to 0.78, FLI 0.84 to 0.77, MCI 0.76 to 0.72 of the
// naive render's error) but loses in hires, whose two colours per cell cannot pay off the
// error that neighbouring cells pass on. MCI's second round gains under 0.2% of the blurred
// error once the search follows (0.615 with one round or two, 0.656 with none), and its
// two frames make it the slowest mode: it takes one.
int replan_rounds(fit_mode mode) {
    switch (mode) {
        case fit_mode::mci:
            return 1;
        case fit_mode::multicolor:
        case fit_mode::fli:
        case fit_mode::asslace:
            return 2;
        case fit_mode::hires:
        case fit_mode::escos_hires:
        case fit_mode::escos_multicolor:
        case fit_mode::chars_hires:
        case fit_mode::chars_multicolor:
        case fit_mode::ecm:
        case fit_mode::petscii:
            break;
    }
    return 0;
}

// The search's weight on lightness errors in flat areas at each calm level. Measured by
// bench/fit_photos.sh (ratio / SSIM / butteraugli, hires): off 0.740 / 0.823 / 34.6,
// emphasis 1 0.748 / 0.844 / 29.0, 2 0.762 / 0.852 / 27.3, 4 0.781 / 0.858 / 26.5, and
// 8 0.799 / 0.862 / 26.2, the other modes alike. Asslace's colour error grows fastest with
// it (0.897 off, 0.929 at 1, 0.963 at 2): it takes half. Since the search swaps neighbours
// too, hires at 2 measures 0.754 / 0.875 / 27.4, at 2.5 0.761 / 0.878 / 26.9 and at 3
// 0.767 / 0.879 / 26.8: hires takes a quarter more, which leaves its medium level ahead of
// the one before swaps (0.762 / 0.852 / 27.3) on all three. Multicolor at 3 loses colour
// (0.713 against 0.697 at 2, 0.710 before swaps).
search_calm calm_for(fit_mode mode, calm_level level) {
    float emphasis = 0.0f;
    switch (level) {
        case calm_level::off:
            break;
        case calm_level::low:
            emphasis = 1.0f;
            break;
        case calm_level::medium:
            emphasis = 2.0f;
            break;
        case calm_level::high:
            emphasis = 4.0f;
            break;
    }
    if (mode == fit_mode::asslace) {
        emphasis /= 2;
    } else if (mode == fit_mode::hires) {
        emphasis *= 1.25f;
    }
    return search_calm{emphasis};
}

bool default_tone(const tone_settings& tone) {
    return tone.brightness == 0.0 && tone.contrast == 1.0 && tone.saturation == 1.0 &&
           tone.gamma == 1.0;
}

// The plan of a picture taken as it is: every pixel's region allows just its own colour.
color_plan plan_of_pixels(const std::vector<std::uint8_t>& logical, std::vector<int> shared) {
    color_plan plan;
    for (int c = 0; c < 16; ++c) {
        color_subset only;
        only.add(c);
        plan.regions.push_back(only);
    }
    plan.region_of.assign(logical.begin(), logical.end());
    plan.shared_colors = std::move(shared);
    return plan;
}

// A picture of the output's size that keeps the mode's limits already comes out unchanged,
// so that a finished drawing passes through as it is. Returns false for any other picture.
bool keep_as_it_is(const rgb_image& source, const fit_options& options, fit_result& result) {
    const fit_geometry& g = result.geometry;
    if (!default_tone(options.tone)) {
        return false;
    }
    auto logical = exact_palette_pixels(source, g);
    if (!logical) {
        return false;
    }
    indexed_image picture = to_zarnit_picture(*logical, g);
    conversion_outcome outcome = check_conversion(picture, options.mode);
    if (!outcome.failure.empty()) {
        return false;
    }
    result.target =
        make_target(one_to_one_logical(source, g), shown_colors(options.mode, options.palette));
    result.plan = plan_of_pixels(*logical, outcome.found_colors);
    result.zarnit_colors = outcome.found_colors;
    result.logical = std::move(*logical);
    result.zarnit_picture = std::move(picture);
    result.output = source;
    return true;
}

bool frames_share_background(const fit_result& result) {
    const std::vector<int>& found = result.zarnit_colors;
    return found.size() < 2 || found[0] == found[1];
}

// Where zarnit's search finds two backgrounds for the MCI frames, forces the highest colour
// on which both frames still convert. False, with the result as it was, when none does.
bool force_one_background(fit_result& result, fit_mode mode) {
    for (int background = palette_size - 1; background >= 0; --background) {
        conversion_outcome outcome =
            check_interlaced_conversion(result.zarnit_picture, mode, background);
        if (outcome.failure.empty()) {
            result.forced_background = background;
            result.zarnit_colors = {background, background};
            return true;
        }
    }
    return false;
}

}  // namespace

rgb_image scaled_source(const rgb_image& source, const fit_options& options,
                        const fit_geometry& geometry) {
    rgb_image logical;
    if (takes_one_to_one(source, options, geometry)) {
        logical = one_to_one_logical(source, geometry);
        adjust_tone(logical, options.tone);
        return logical;
    }
    scale_request request;
    request.width = geometry.logical_width;
    request.height = geometry.logical_height;
    request.pixel_aspect = geometry.pixel_aspect;
    request.kind = options.scale;
    request.letterbox = palette_rgb(options.letterbox_color);
    request.tone = options.tone;
    return scale_picture(source, request);
}

decode_size source_size_needed(const fit_options& options) {
    fit_geometry g = geometry_for(options);
    return decode_size{g.picture_width() * g.file_width_factor + 1, g.picture_height() + 1};
}

indexed_image to_zarnit_picture(const std::vector<std::uint8_t>& logical,
                                const fit_geometry& geometry) {
    indexed_image picture(geometry.picture_width(), geometry.picture_height());
    for (int y = 0; y < geometry.logical_height; ++y) {
        for (int x = 0; x < geometry.logical_width; ++x) {
            int color = logical[static_cast<std::size_t>(y) * geometry.logical_width + x];
            for (int k = 0; k < geometry.pair_width; ++k) {
                picture.set(x * geometry.pair_width + k, y, color);
            }
        }
    }
    return picture;
}

rgb_image to_output_picture(const indexed_image& picture, int width_factor) {
    rgb_image out{picture.width() * width_factor, picture.height(),
                  std::vector<rgb>(static_cast<std::size_t>(picture.width()) * width_factor *
                                   picture.height())};
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < out.width; ++x) {
            out.set(x, y, palette_rgb(picture.at(x / width_factor, y)));
        }
    }
    return out;
}

fit_result fit_picture(const rgb_image& source, const fit_options& options,
                       const stage_callback& on_stage) {
    auto stage = [&](const char* name) {
        if (on_stage) {
            on_stage(name);
        }
    };
    fit_result result;
    result.geometry = geometry_for(options);
    const fit_geometry& g = result.geometry;

    if (takes_one_to_one(source, options, g) && keep_as_it_is(source, options, result)) {
        if (!options.one_background || frames_share_background(result) ||
            force_one_background(result, options.mode)) {
            return result;
        }
        // The drawing's frames hold no common background: it is fitted like any picture,
        // which puts both frames on the one background it chooses.
        result = fit_result{};
        result.geometry = geometry_for(options);
    }

    stage("scaling");
    result.target =
        make_target(scaled_source(source, options, g), shown_colors(options.mode, options.palette));

    stage("choosing colours");
    float mix_weight = mix_weight_for(options.mode, options.dither);
    std::vector<int> shared = choose_shared_colors(result.target, g, options.mode);
    fit_target aim;  // what the dithering aimed at, planned for again
    // Every cell that uses its full count of colours holds the chosen background, so zarnit
    // always finds it; it takes a higher common colour only where all such cells share one
    // more. Then the fit starts again from that colour. Each round raises the background, so
    // this ends.
    for (;;) {
        result.plan = plan_colors(result.target, g, options.mode, shared, mix_weight);
        stage("dithering");
        std::vector<lab> wanted;
        result.logical = dither_picture(result.target, result.plan, options.dither, &wanted);
        if (diffuses(options.dither)) {
            // The colours a cell needs show once its error is spread: plan again for what
            // the dithering aimed at, and dither once more.
            for (int round = 0; round < replan_rounds(options.mode); ++round) {
                retarget(aim, wanted, result.target);
                result.plan = plan_colors(aim, g, options.mode, shared, 0.0f, &result.target);
                result.logical =
                    dither_picture(result.target, result.plan, options.dither, &wanted);
            }
            // Then every pixel is tried in each colour its region allows, for what the eye
            // sees of the picture from a viewing distance. The search needs memory of its
            // own: what only planning used is given back first.
            aim = fit_target{};
            wanted = std::vector<lab>{};
            // A small picture's table of distances serves the planning; later stages work
            // distances out as a large picture's do.
            result.target.distance_table = std::vector<palette_distances>{};
            refine_for_blur(result.target, g, result.plan, result.logical,
                            search_rounds(options.mode), calm_for(options.mode, options.calm));
            break_up_unreached_areas(result.target, result.plan, result.logical);
        }
        if (options.mode == fit_mode::escos_multicolor) {
            make_sprite_colors_found(result.logical, result.plan, result.target, g);
        }
        result.zarnit_picture = to_zarnit_picture(result.logical, g);
        conversion_outcome outcome = check_conversion(result.zarnit_picture, options.mode);
        if (needs_found_background(options.mode) && !outcome.found_colors.empty()) {
            int found = *std::max_element(outcome.found_colors.begin(), outcome.found_colors.end());
            if (found > shared.at(0)) {
                shared = {found};
                continue;
            }
        }
        check(outcome.failure.empty(), "internal error: the fitted picture breaks zarnit's rule: " +
                                           outcome.failure);
        result.zarnit_colors = outcome.found_colors;
        break;
    }
    check(!options.one_background || frames_share_background(result) ||
              force_one_background(result, options.mode),
          "internal error: the fitted MCI frames hold no common background");
    result.output = to_output_picture(result.zarnit_picture, g.file_width_factor);
    return result;
}

}  // namespace zarnit
