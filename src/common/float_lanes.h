// Four floats side by side, which the compiler maps onto the machine's vector registers. Each
// lane computes exactly what the same float arithmetic does on its own, so code that works
// four values at once gives the same results as code that works one at a time.
#pragma once

#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zarnit {

using float_lanes = float __attribute__((vector_size(16)));

/// Four consecutive floats from `at`, which need not be aligned.
inline float_lanes load_lanes(const float* at) {
    float_lanes v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

/// The correctly rounded square root of each lane.
inline float_lanes square_root(float_lanes v) {
#if defined(__SSE__)
    return reinterpret_cast<float_lanes>(_mm_sqrt_ps(reinterpret_cast<__m128>(v)));
#else
    return float_lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

}  // namespace zarnit
