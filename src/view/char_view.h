// zarnit-view's reading of a character screen's files.
#pragma once

#include <string>
#include <vector>

#include "picture/rgb_image.h"
#include "view/view_options.h"

namespace zarnit {

/// What the machine shows of the character screen in the files that `view.picture` names,
/// with the shared colours given on the command line; a missing colour, or a missing or
/// malformed file, ends with a one-line message naming it.
rgb_image render_char_view(const view_settings& view);

/// The files that render_char_view reads.
std::vector<std::string> char_view_files(const view_settings& view);

}  // namespace zarnit
