/*
 * Samples a Gaussian at evenly spaced points around the centre and divides by their sum.
 */
#include "color/gaussian_weights.h"

#include <cmath>

namespace zarnit {

void gaussian_weights(std::span<float> weights, int spacing) {
    int reach = static_cast<int>(weights.size() / 2);
    float sum = 0;
    for (int d = -reach; d <= reach; ++d) {
        float total = 0;
        // Adds up each pairing of screen pixels from the two logical ones: spacing 2 and d = 1
        // give the distances 2, 3, 1 and 2.
        for (int a = 0; a < spacing; ++a) {
            for (int b = 0; b < spacing; ++b) {
                float distance = static_cast<float>(d * spacing + b - a);
                total += std::exp(-0.5f * distance * distance);
            }
        }
        weights[d + reach] = total;
        sum += total;
    }
    for (float& w : weights) {
        w /= sum;
    }
}

}  // namespace zarnit
