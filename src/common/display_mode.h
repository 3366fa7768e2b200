#pragma once

namespace zarnit {

/// Display modes, numbered as the program numbers them. MCI is `multicolor` with
/// `interlace` set; Asslace always has `interlace` set too.
enum class display_mode { multicolor = 0, hires = 1, asslace = 2, fli = 3 };

}  // namespace zarnit
