// The fit's pixel search: every pixel tried in its allowed colours against the blurred error.
#pragma once

#include <cstdint>
#include <vector>

#include "fit/plan/color_plan.h"
#include "fit/search/seen_errors.h"
#include "fit/target/fit_geometry.h"
#include "fit/target/fit_target.h"

namespace zarnit {

/// How much more the search counts an error of lightness than one of chroma or hue where
/// the target is flat: there the noise of a busy pattern shows most. The weight is
/// 1 + emphasis * 4 / (4 + spread), the spread being the standard deviation of the target's
/// lightness over the pixel's window; 0 weighs lightness as CIEDE2000 does everywhere.
struct search_calm {
    float lightness_emphasis = 0.0f;
};

/// Improves a dithered picture for what the eye sees from a viewing distance. Pixel by
/// pixel, every other colour its region allows is tried, and a change is kept when it
/// brings the picture, blurred in linear light as the eye blurs neighbouring pixels, nearer
/// to the target blurred the same way (a direct search over the dithered pixels). Where no
/// colour helps a pixel, swapping its colour with its right or lower neighbour's is tried:
/// the pair keeps its mix, and a clumped pattern becomes an even one. The search goes on
/// until no change helps or `rounds` scans are done. Distances follow CIEDE2000's weighting of
/// lightness, chroma and hue, linearised halfway between the blurred target and the
/// blurred picture. Only colours of the plan are used, so the picture
/// keeps the mode's limits.
/// The colours' light as seen is kept for a picture of up to 512 x 512 logical pixels and
/// worked out for a larger one; either gives the same result.
void refine_for_blur(const fit_target& target, const fit_geometry& geometry, const color_plan& plan,
                     std::vector<std::uint8_t>& logical, int rounds, const search_calm& calm = {});
void refine_for_blur(const fit_target& target, const fit_geometry& geometry, const color_plan& plan,
                     std::vector<std::uint8_t>& logical, int rounds, const search_calm& calm,
                     seen_light_storage storage);

}  // namespace zarnit
