#pragma once

#include <string>
#include <vector>

#include "common/c64_picture.h"
#include "view/view_settings.h"

namespace zarnit {

/// The picture that zarnit's data files for `view.picture` hold, read as the conversion's
/// options in `view` say they were written, with the colours that zarnit printed. Options
/// that have no display, missing files, files of the wrong size and a missing background
/// colour end with a one-line message naming the file or the option.
c64_picture load_zarnit_files(const view_settings& view);

/// The data files that load_zarnit_files reads for these settings, and the picture they were
/// made from.
std::vector<std::string> zarnit_input_files(const view_settings& view);

}  // namespace zarnit
