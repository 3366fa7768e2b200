#pragma once

#include "common/indexed_image.h"

namespace zarnit {

/// Exchanges the pixels at columns a and b of row y.
void swap(indexed_image& image, int y, int a, int b);

/// Rearranges every row in groups of four pixels, in place, so that the two-frame split gives
/// frame 1 the middle two pixels of each group on even rows and the outer two on odd rows:
/// A B C D becomes B A C D on even rows and A B D C on odd rows. The last width mod 4 pixels
/// of a row stay where they are. Returns the same picture.
indexed_image& prepare_for_asslace(indexed_image& image);

}  // namespace zarnit
