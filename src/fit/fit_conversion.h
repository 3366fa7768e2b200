#pragma once

#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "common/conversion_options.h"
#include "common/indexed_image.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"

namespace zarnit {

/// The options of zarnit's conversion for a picture fitted in `mode` (the same as
/// `zarnit_mode_options` gives on zarnit's command line), with the default border.
conversion_options fit_conversion_options(fit_mode mode, bool halve_width);

/// What zarnit's conversion makes of a picture in one mode, worked out in memory.
struct conversion_outcome {
    std::string failure;  ///< zarnit's message, empty when the conversion succeeds
    /// The background of each frame that zarnit's search takes (one frame, or two for MCI
    /// and Asslace); for ESCOS multicolor the background and then the two sprite colours.
    /// Empty for hires. On a failure, what the search had found before it.
    std::vector<int> found_colors;
};

/// zarnit's conversion of the picture as zarnit sees it (after width halving) in `mode`,
/// without a forced background.
conversion_outcome check_conversion(const indexed_image& picture, fit_mode mode);

/// As check_conversion for MCI or Asslace (`mode`), with `background` forced on both frames
/// as zarnit's -bg does; a four-colour cell of either frame that lacks it, which zarnit would
/// show wrongly, is a failure.
conversion_outcome check_interlaced_conversion(const indexed_image& picture, fit_mode mode,
                                               int background);

/// zarnit's conversion of the fitted picture, in memory and without report lines.
c64_picture convert_fitted(const fit_result& fit, const conversion_options& options);

}  // namespace zarnit
