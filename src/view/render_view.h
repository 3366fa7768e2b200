#pragma once

#include <string>
#include <vector>

#include "picture/rgb_image.h"
#include "view/view_settings.h"

namespace zarnit {

/// The picture that a PAL C64 shows from the data files that zarnit wrote for
/// `view.picture`, or from the paint program's file `view.picture`, in the colours of the
/// quantisation palette, with the border and the enlargement asked for. Files that are
/// missing, of the wrong size or that do not fit the mode, and a missing background colour,
/// end with a one-line message.
rgb_image render_view(const view_settings& view);

/// The files that render_view reads for these settings, and the picture they were made from.
std::vector<std::string> view_input_files(const view_settings& view);

}  // namespace zarnit
