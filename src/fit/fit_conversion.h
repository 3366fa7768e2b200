#pragma once

#include "common/c64_picture.h"
#include "common/conversion_options.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"

namespace zarnit {

/// The options of zarnit's conversion for a picture fitted in `mode` (the same as
/// `zarnit_mode_options` gives on zarnit's command line), with the default border.
conversion_options fit_conversion_options(fit_mode mode, bool halve_width);

/// zarnit's conversion of the fitted picture, in memory and without report lines.
c64_picture convert_fitted(const fit_result& fit, const conversion_options& options);

}  // namespace zarnit
