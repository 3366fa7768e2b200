#pragma once

#include "view/view_settings.h"

namespace zarnit {

/// How zarnit-view is used, printed for -help and after a wrong command line.
extern const char* const view_usage_text;

/// The view settings from the command line. Throws an error with a one-line message for an
/// unknown option, a missing or bad value, or a wrong number of names; `help_asked` is set
/// (and nothing else checked) when -help or --help is given.
view_settings parse_view_command_line(int argc, char** argv, bool& help_asked);

}  // namespace zarnit
