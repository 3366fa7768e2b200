#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fit/fit_options.h"
#include "fit/target/fit_geometry.h"
#include "picture/rgb_image.h"

namespace zarnit {

/// True when the picture has exactly the size of the output and no geometry option was
/// given: then every output pixel is made from the source pixel at its place.
bool takes_one_to_one(const rgb_image& source, const fit_options& options,
                      const fit_geometry& geometry);

/// The picture on the logical grid, 1:1: each logical pixel is the mean, in linear light,
/// of the source pixels it covers (a multicolor pair; twice as many with -e).
rgb_image one_to_one_logical(const rgb_image& source, const fit_geometry& geometry);

/// The palette colour of every logical pixel when each one is covered by source pixels of
/// exactly one and the same palette colour; nothing otherwise.
std::optional<std::vector<std::uint8_t>> exact_palette_pixels(const rgb_image& source,
                                                              const fit_geometry& geometry);

}  // namespace zarnit
