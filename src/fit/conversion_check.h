#pragma once

#include <string>
#include <vector>

#include "common/indexed_image.h"
#include "fit/fit_options.h"

namespace zarnit {

/// What zarnit would make of a picture in one mode, worked out by its rules without
/// writing anything.
struct conversion_outcome {
    std::string failure;  ///< zarnit's message, empty when the conversion succeeds
    /// The background of each frame that zarnit's search takes (one frame, or two for MCI
    /// and Asslace); for ESCOS multicolor the background and then the two sprite colours.
    /// Empty for hires.
    std::vector<int> found_colors;
};

/// Follows zarnit's colour rules for the mode (cell colour counts, background searches,
/// FLI colour RAM choice, the split and colour RAM merge of MCI and Asslace) on the picture
/// as zarnit sees it: after width halving, before any sprite step.
conversion_outcome check_conversion(const indexed_image& picture, fit_mode mode);

/// As check_conversion for MCI or Asslace (`mode`), with `background` forced on both frames
/// as zarnit's -bg does: no search, and a four-colour cell of either frame that lacks it
/// is a failure.
conversion_outcome check_interlaced_conversion(const indexed_image& picture, fit_mode mode,
                                               int background);

}  // namespace zarnit
