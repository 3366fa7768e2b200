// zarnit-view's reading of a character screen's files.
#pragma once

#include <string>
#include <vector>

#include "picture/rgb_image.h"
#include "view/view_settings.h"

namespace zarnit {

/// Whether `path` names a file of the size of a character screen's display program (.prg),
/// which zarnit-view reads as one.
bool names_char_program(const std::string& path);

/// What the machine shows of the character screen that `view.picture` names: a display
/// program of zarnit-fit, or the .chr, .scr and .col files with the shared colours given on
/// the command line (and the border of -border). With -withborder, inside its border. A
/// missing colour, or a missing or malformed file, ends with a one-line message naming it.
rgb_image render_char_view(const view_settings& view);

/// The files that render_char_view reads.
std::vector<std::string> char_view_files(const view_settings& view);

}  // namespace zarnit
