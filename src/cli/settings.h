#pragma once

#include <string>
#include <vector>

#include "common/conversion_options.h"

namespace zarnit {

/// The parsed command line, one record per run: the conversion options plus what only the
/// command line has. After parsing only `bg_color` changes: each file's conversion stores
/// the background it used, which later files see as forced.
struct settings : conversion_options {
    bool generate_prg = false;
    std::vector<std::string> files;
    std::string tool_dir;  ///< prefix of the invocation path used to find the assembler
};

}  // namespace zarnit
