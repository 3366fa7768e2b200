// Areas of a colour no palette colour comes near: kept from showing as one flat colour.
#pragma once

#include <cstdint>
#include <vector>

#include "fit/plan/color_plan.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// Where a picture shows one flat colour over an area that the target wants far from it (a
/// saturated orange that the nearest palette colour shows dull), the area is taken for a
/// surface of the palette's colour: the eye reads it as wrong. A sparse, regular sprinkle of
/// the region's next nearest colour (one pixel in sixteen) keeps it a texture of the colours
/// that come nearest, at little cost in the error seen from afar. Areas near their colour
/// stay flat. Each pixel is judged on the picture as it was, so the result does not depend
/// on the order of the pixels.
void break_up_unreached_areas(const fit_target& target, const color_plan& plan,
                              std::vector<std::uint8_t>& logical);

}  // namespace zarnit
