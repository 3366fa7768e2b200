// The pictures of a show, fitted and crunched.
#pragma once

#include <string>
#include <vector>

#include "prg/show_program.h"
#include "show/show_command_line.h"

namespace zarnit {

/// The slide of one picture file: read, fitted in its mode as zarnit-fit fits it (a picture
/// that keeps the mode's limits is taken as it is), converted as zarnit converts it, crunched.
show_slide fitted_slide(const show_input& input);

}  // namespace zarnit
