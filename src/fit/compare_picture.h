#pragma once

#include "fit/fit_options.h"
#include "fit/fit_pipeline.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// What the screen shows of a fit, at zarnit's picture size, in the display's colours:
/// MCI mixes each pixel with its left neighbour (frame 2 is shown one pixel to the right),
/// Asslace each pixel with the black of the sprite that covers it in the other frame.
rgb_image preview_picture(const fit_result& result, fit_mode mode, display_palette palette);

/// The source and the previews of the bitmap modes (-h, -mc, -fli, -mci, -ass) fitted with
/// the same options, side by side, each labelled with its blurred error against the source
/// (FLI without its 24 leftmost pixels, where the machine shows its own colours).
rgb_image compare_picture(const rgb_image& source, const fit_options& options);

}  // namespace zarnit
