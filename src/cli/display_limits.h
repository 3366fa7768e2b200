#pragma once

#include <string>

#include "cli/settings.h"

namespace zarnit {

/// Refuses, before anything of the file is written, settings whose output no display reads:
/// FLI with ESCOS or a cell height other than 8, and -p where the display program would not
/// show the picture of `width` x `height` pixels (after the halving of -e).
void check_output_can_be_shown(const settings& run, const std::string& base_name, int width,
                               int height);

}  // namespace zarnit
