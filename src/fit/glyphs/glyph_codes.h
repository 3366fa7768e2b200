// From chosen glyphs to the machine's character screen, and back for pictures that already
// are one.
#pragma once

#include <optional>
#include <vector>

#include "common/char_screen.h"
#include "common/indexed_image.h"
#include "fit/glyphs/glyph_choice.h"

namespace zarnit {

/// The character screen of a hires glyph screen: the glyphs that cells show, numbered in
/// the order the screen first shows them (so that no code is left unused).
char_screen hires_char_screen(const glyph_screen& screen, int background);

/// The same for a screen of any kind: `color_of` holds the colour RAM values as the kind
/// reads them, `backgrounds` $D021 to $D024.
char_screen char_screen_of(const glyph_screen& screen, char_screen_kind kind,
                           const std::array<int, 4>& backgrounds);

/// The ECM screen of a glyph screen of at most 64 glyphs whose cells' backgrounds are among
/// `backgrounds` ($D021-$D024): screen code bits 6-7 choose each cell's.
char_screen ecm_char_screen(const glyph_screen& screen, const std::array<int, 4>& backgrounds);

/// The screen of per-cell bitmaps of a 320 x 200 picture over `background`, each distinct
/// bitmap one glyph; nothing when a cell holds two colours besides the background.
std::optional<glyph_screen> glyphs_of_picture(const indexed_image& picture, int background);

/// A picture that already is a hires character screen of at most `limit` glyphs, as that
/// screen (on the background that needs the fewest glyphs); nothing for any other picture.
std::optional<char_screen> exact_hires_char_screen(const indexed_image& picture, int limit);

/// A picture that already is an ECM screen of at most `limit` glyphs (and 64), as that
/// screen; nothing for any other picture.
std::optional<char_screen> exact_ecm_char_screen(const indexed_image& picture, int limit);

}  // namespace zarnit
