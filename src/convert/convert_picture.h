// The conversion: a quantised picture to a C64 picture in memory, through the encoders' hub.
#pragma once

#include "cells/colorset.h"
#include "common/c64_picture.h"
#include "common/conversion_options.h"
#include "common/indexed_image.h"
#include "common/report.h"

namespace zarnit {

/// Converts the quantised picture of one file into a C64 picture in memory, stage by stage
/// in zarnit's order: the Asslace rearrangement, the checks of the options, the cell size,
/// the sprite overlays, the cells, the hub (once, or once per frame and the colour RAM
/// merge). The picture is changed in place by the Asslace rearrangement and the overlays.
/// The report lines ("custom char height", "bgcolor", ...) go to `sink` as they arise; a
/// failure throws with the conversion's message. Nothing is written to any file.
c64_picture convert_picture(const conversion_options& options, indexed_image& image,
                            const report_sink& sink);

/// The backgrounds that -bg can force on both frames of an MCI or Asslace picture without
/// showing a cell wrongly: those that every four-colour cell of either frame holds, by the
/// rule of the background search. Throws as the search does.
colorset two_frame_backgrounds(const conversion_options& options, indexed_image image);

}  // namespace zarnit
