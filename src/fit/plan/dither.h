#pragma once

#include <cstdint>
#include <vector>

#include "fit/fit_options.h"
#include "fit/plan/color_plan.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// The threshold (0-1) of the `size` x `size` Bayer matrix at (x, y): the finest bit level of
/// the position weighs most, so that thresholds that follow each other lie as far apart as
/// possible.
float bayer_threshold(int size, int x, int y);

/// Gives every logical pixel one colour index out of its region's colours, dithered as asked;
/// the error a pixel leaves is spread (or, for the ordered kinds, mixed) only among colours
/// its region allows.
/// With error diffusion, `wanted` (when given) receives the colour each pixel aimed at: its
/// target plus the error carried to it, which a new colour plan can be fitted to.
std::vector<std::uint8_t> dither_picture(const fit_target& target, const color_plan& plan,
                                         dither_kind kind, std::vector<lab>* wanted = nullptr);

}  // namespace zarnit
