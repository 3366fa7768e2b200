// zarnit-fit: its front end and the pipeline that runs the target, planning and search stages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/c64.h"
#include "common/indexed_image.h"
#include "fit/fit_options.h"
#include "fit/plan/color_plan.h"
#include "fit/target/fit_geometry.h"
#include "fit/target/fit_target.h"
#include "picture/picture_reader.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// Everything a fit produced: the scaled target, the colour plan, the chosen colour of every
/// logical pixel, the picture as zarnit will see it and the PNG picture to write.
struct fit_result {
    fit_geometry geometry;
    fit_target target;
    color_plan plan;
    /// The shared colours zarnit will find: as chosen, except that in multicolor and ESCOS
    /// hires, where any common colour serves, zarnit may take a higher one.
    std::vector<int> zarnit_colors;
    /// The background given to zarnit for both frames (as -bg) where its own search would
    /// find two and one was asked for; no_color otherwise.
    int forced_background = no_color;
    std::vector<std::uint8_t> logical;
    indexed_image zarnit_picture;
    rgb_image output;
};

/// The source on the logical grid of the geometry, as the fit aims at it: taken 1:1 or
/// scaled as the options say, with the tone adjustments applied.
rgb_image scaled_source(const rgb_image& source, const fit_options& options,
                        const fit_geometry& geometry);

/// The least size of the source that the fit needs, for decoding a JPEG at a smaller DCT
/// scale: a pixel more than the output both ways, so that a picture decoded smaller is
/// never taken for one of the output's size (which is taken 1:1).
decode_size source_size_needed(const fit_options& options);

/// Called at the start of each stage with its name.
using stage_callback = std::function<void(const char* stage)>;

/// Scales, adjusts and reduces the picture so that zarnit converts it in the chosen mode.
/// The result is checked against zarnit's rules; a failure there is an internal error.
fit_result fit_picture(const rgb_image& source, const fit_options& options,
                       const stage_callback& on_stage = {});

/// The logical pixels widened to zarnit's picture: a multicolor pixel becomes two equal
/// pixels, since zarnit reads only the left one of each pair.
indexed_image to_zarnit_picture(const std::vector<std::uint8_t>& logical,
                                const fit_geometry& geometry);

/// zarnit's picture in exact palette colours, widened again when zarnit halves the width.
rgb_image to_output_picture(const indexed_image& picture, int width_factor);

}  // namespace zarnit
