/*
 * Runs one picture through a chain of steps that ends in a slide; the same mode goes into the fit
 * and the conversion, so that both agree on it.
 */
#include "show/show_pictures.h"

#include "fit/fit_conversion.h"
#include "fit/fit_pipeline.h"
#include "picture/picture_reader.h"

namespace zarnit {

show_slide fitted_slide(const show_input& input) {
    fit_options options;
    options.mode = input.mode;
    options.input_path = input.path;
    rgb_image source = read_picture(input.path, source_size_needed(options));
    fit_result fitted = fit_picture(source, options);
    c64_picture picture = convert_fitted(fitted, fit_conversion_options(input.mode, false));
    return make_show_slide(picture, input.path);
}

}  // namespace zarnit
