// zarnit-fit's character modes: the picture as a screen of glyphs.
#pragma once

#include "common/char_screen.h"
#include "common/indexed_image.h"
#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// A character screen fitted to a picture, and the picture the machine shows of it.
struct char_fit_result {
    char_screen screen;
    indexed_image shown;  ///< 320 x 200 palette colours
    rgb_image output;     ///< the same in zarnit's palette values, for the PNG
};

/// Scales and adjusts the picture as the bitmap modes do, then chooses the glyphs, the
/// shared colours and every cell's glyph and colour together. A picture of the screen's
/// size that already is such a screen comes out unchanged.
char_fit_result fit_char_screen(const rgb_image& source, const fit_options& options,
                                const stage_callback& on_stage = {});

}  // namespace zarnit
