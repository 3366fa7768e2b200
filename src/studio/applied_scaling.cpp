/*
 * Describes in words how a picture will be scaled, asking the fit's own geometry and 1:1 test.
 */
#include "studio/applied_scaling.h"

#include "fit/target/fit_geometry.h"
#include "fit/target/one_to_one.h"

namespace zarnit {

std::string applied_scaling(const rgb_image& source, const fit_options& options) {
    fit_geometry geometry = geometry_for(options);
    if (takes_one_to_one(source, options, geometry)) {
        return "as it is (1:1)";
    }
    std::string name = scale_name(options.scale);
    // A scaling the user chose needs no explanation; a default one is followed by both sizes,
    // which show why 1:1 did not apply.
    if (options.scale_chosen) {
        return name;
    }
    return name + " (the picture is " + std::to_string(source.width) + " x " +
           std::to_string(source.height) + ", not the mode's " +
           std::to_string(geometry.picture_width() * geometry.file_width_factor) + " x " +
           std::to_string(geometry.picture_height()) + ")";
}

}  // namespace zarnit
