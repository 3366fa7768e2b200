#pragma once

#include <cstdint>
#include <vector>

#include "fit/plan/color_plan.h"
#include "fit/target/fit_geometry.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// ESCOS multicolor: zarnit takes as background and shared sprite colours the three highest
/// colours common to all four-colour blocks. When another colour above the lowest chosen one
/// is common to them too (few four-colour blocks, or all with the same own colour), this
/// turns a block that lacks it into a four-colour block of the chosen colours and an own
/// colour, at the cost of a few pixels, so that zarnit finds exactly the chosen three.
/// Returns false when no block can be used (a picture of very few blocks).
bool make_sprite_colors_found(std::vector<std::uint8_t>& logical, color_plan& plan,
                              const fit_target& target, const fit_geometry& geometry);

}  // namespace zarnit
