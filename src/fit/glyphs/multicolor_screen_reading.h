// Reading a picture that already is a multicolor character screen back into glyphs, screen
// codes and colour RAM.
#pragma once

#include <optional>

#include "common/char_screen.h"
#include "common/indexed_image.h"

namespace zarnit {

/// A picture that already is a multicolor character screen of at most `limit` glyphs, as
/// that screen; nothing for any other picture. Of the shared colours that show it, those
/// that need the fewest glyphs win (the first in order of background, $D022, $D023 on a tie).
/// A cell whose own colour equals a shared colour, or which shows one colour only, may show
/// several glyphs; it takes one that other cells show where it can.
std::optional<char_screen> exact_multicolor_char_screen(const indexed_image& picture, int limit);

}  // namespace zarnit
