#pragma once

#include <string>

#include "cli/settings.h"

namespace zarnit {

/// Converts one picture from its file to its output files; stores the background it used
/// in `run.bg_color` for the files after it.
void convert_file(settings& run, const std::string& file_argument);

}  // namespace zarnit
