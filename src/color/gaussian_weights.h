#pragma once

#include <span>

namespace zarnit {

/// Fills `weights` with a Gaussian of sigma one screen pixel, the blur through which the eye
/// sees pixels from a normal viewing distance: sampled at logical pixels `spacing` screen
/// pixels wide (each one's light spread evenly over its width), reaching `weights.size() / 2`
/// logical pixels each way, and summing to one. The size is odd.
void gaussian_weights(std::span<float> weights, int spacing = 1);

}  // namespace zarnit
