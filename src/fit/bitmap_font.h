#pragma once

#include <string>

#include "picture/rgb_image.h"

namespace zarnit {

/// Height of the built-in font's letters in font pixels; each letter is 3 wide plus a gap.
inline constexpr int font_height = 5;
inline constexpr int font_advance = 4;

/// Draws `text` (digits, '.', '-', ':' and lower-case letters; others as blanks) with its
/// top left corner at (x, y), each font pixel a `scale` x `scale` square. Clipped at the
/// picture's edges.
void draw_text(rgb_image& picture, int x, int y, const std::string& text, rgb color, int scale);

}  // namespace zarnit
