#pragma once

#include <string>

#include "common/c64_picture.h"
#include "picture/rgb_image.h"
#include "view/cell_layout.h"
#include "view/fli_renderer.h"

namespace zarnit {

/// Where the picture's cells stand and which stored entry each shows (through the map of
/// unique cells, when the picture has one).
cell_layout layout_of(const c64_picture& picture);

/// What a PAL C64 shows of `picture`, in the colours of the quantisation palette, without
/// border. In the two-frame modes `frame` 1 or 2 shows one frame and 0 the two frames as the
/// eye mixes them. Messages about the overlay sprites name the files `name` + "-sprites.bin"
/// and `name` + "-swap.a" that hold them. `bug_area` says what FLI's three leftmost
/// character columns show.
rgb_image render_picture(const c64_picture& picture, int frame, const std::string& name,
                         fli_bug_area bug_area = fli_bug_area::machine);

}  // namespace zarnit
