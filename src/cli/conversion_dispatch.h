#pragma once

#include <string>

#include "cli/settings.h"
#include "common/indexed_image.h"

namespace zarnit {

/// From the quantised picture of one file to its output files.
void convert_indexed_picture(settings& run, const std::string& base_name, indexed_image& image);

}  // namespace zarnit
