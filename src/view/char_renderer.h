#pragma once

#include "common/char_screen.h"
#include "common/indexed_image.h"

namespace zarnit {

/// The 320 x 200 picture the machine shows of a character screen. A screen code past the
/// last glyph shows an empty glyph.
indexed_image render_char_screen(const char_screen& screen);

}  // namespace zarnit
