#pragma once

#include "cli/settings.h"

namespace zarnit {

/// The run's settings from the whole command line.
// FIXME: options are not parsed yet; every argument is taken as a file name.
settings parse_command_line(int argc, char** argv);

}  // namespace zarnit
