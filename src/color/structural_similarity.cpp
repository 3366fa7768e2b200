/*
 * Scores how alike two pictures are in brightness. Both become planes of luma values; these planes
 * and their pixelwise products are blurred with a Gaussian window, and the blurred planes yield
 * the means, variances and covariance of each window. The five blurred planes share one size and
 * order, so a single index finds the same window in all of them.
 */
#include "color/structural_similarity.h"

#include <array>
#include <cmath>
#include <vector>

#include "common/error.h"

namespace zarnit {
namespace {

constexpr int reach = 5;
constexpr int span = 2 * reach + 1;
constexpr double sigma = 1.5;

struct plane {
    int width = 0;
    int height = 0;
    std::vector<double> values;
    double at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// The weights are scaled to sum to 1, so that a filtered plane holds weighted means and a flat
// area keeps its value.
std::array<double, span> window() {
    std::array<double, span> w{};
    double sum = 0;
    for (int d = -reach; d <= reach; ++d) {
        w[d + reach] = std::exp(-0.5 * d * d / (sigma * sigma));
        sum += w[d + reach];
    }
    for (double& v : w) {
        v /= sum;
    }
    return w;
}

// Columns left of first_column are dropped here, so the filter never sees them.
plane luma(const rgb_image& picture, int first_column) {
    plane p{picture.width - first_column, picture.height, {}};
    p.values.reserve(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = first_column; x < picture.width; ++x) {
            const rgb& c = picture.at(x, y);
            p.values.push_back(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
        }
    }
    return p;
}

/// The plane filtered by the window, only where the window lies wholly inside.
plane filtered(const plane& in) {
    static const std::array<double, span> w = window();
    // A row pass followed by a column pass equals the full 11 x 11 window, with 22 multiplications
    // per value instead of 121. Each pass shortens its direction by 10: 320 x 200 becomes 310 x
    // 200, then 310 x 190.
    plane across{in.width - 2 * reach, in.height, {}};
    for (int y = 0; y < across.height; ++y) {
        for (int x = 0; x < across.width; ++x) {
            double sum = 0;
            for (int k = 0; k < span; ++k) {
                sum += w[k] * in.at(x + k, y);
            }
            across.values.push_back(sum);
        }
    }
    plane out{across.width, in.height - 2 * reach, {}};
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            double sum = 0;
            for (int k = 0; k < span; ++k) {
                sum += w[k] * across.at(x, y + k);
            }
            out.values.push_back(sum);
        }
    }
    return out;
}

plane product(const plane& a, const plane& b) {
    plane p = a;
    for (std::size_t i = 0; i < p.values.size(); ++i) {
        p.values[i] *= b.values[i];
    }
    return p;
}

}  // namespace

double structural_similarity(const rgb_image& a, const rgb_image& b, int first_column) {
    // A smaller picture would leave no whole window, and the mean at the end would divide by zero.
    check(a.width == b.width && a.height == b.height && a.width - first_column >= span &&
              a.height >= span,
          "internal error: structural similarity of pictures of other sizes");
    constexpr double c1 = (0.01 * 255) * (0.01 * 255);
    constexpr double c2 = (0.03 * 255) * (0.03 * 255);
    plane x = luma(a, first_column);
    plane y = luma(b, first_column);
    plane mean_x = filtered(x);
    plane mean_y = filtered(y);
    plane mean_xx = filtered(product(x, x));
    plane mean_yy = filtered(product(y, y));
    plane mean_xy = filtered(product(x, y));
    double sum = 0;
    for (std::size_t i = 0; i < mean_x.values.size(); ++i) {
        double mx = mean_x.values[i];
        double my = mean_y.values[i];
        // Variance is the mean of the squares less the square of the mean: 0 and 10 at equal
        // weight give 50 - 25 = 25.
        double vx = mean_xx.values[i] - mx * mx;
        double vy = mean_yy.values[i] - my * my;
        double cxy = mean_xy.values[i] - mx * my;
        // c1 and c2 keep the divisor above zero where both windows are black or flat. For equal
        // pictures both factors cancel, giving 1.
        sum += ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
    }
    return sum / static_cast<double>(mean_x.values.size());
}

}  // namespace zarnit
