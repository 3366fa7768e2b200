#pragma once

#include <cstdint>
#include <vector>

#include "fit/fit_options.h"
#include "fit/plan/color_plan.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// Gives every logical pixel one colour index out of its region's colours, dithered as asked;
/// the error a pixel leaves is spread (or, for the ordered kinds, mixed) only among colours
/// its region allows.
/// With error diffusion, `wanted` (when given) receives the colour each pixel aimed at: its
/// target plus the error carried to it, which a new colour plan can be fitted to.
std::vector<std::uint8_t> dither_picture(const fit_target& target, const color_plan& plan,
                                         dither_kind kind, std::vector<lab>* wanted = nullptr);

}  // namespace zarnit
