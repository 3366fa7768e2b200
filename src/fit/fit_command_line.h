#pragma once

#include <string>

#include "fit/fit_options.h"

namespace zarnit {

/// Parses the arguments after the program name; a bad command line throws its message.
fit_options parse_fit_options(int argc, const char* const* argv);

/// The usage text printed by --help.
std::string fit_usage();

}  // namespace zarnit
