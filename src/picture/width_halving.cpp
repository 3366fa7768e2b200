#include "picture/width_halving.h"

#include <algorithm>

namespace zarnit {
namespace {

struct column_window {
    int first = 0;
    int last = 0;
};

// The old columns that new column x covers, from the ratio of the widths in double
// precision; 0.99 rather than 1 keeps an even width's windows to exactly two columns.
column_window window_of(int x, double ratio, int old_width) {
    int first = static_cast<int>(x / ratio);
    int last = static_cast<int>((x + 0.99) / ratio);
    return {first, std::min(last, old_width - 1)};
}

}  // namespace

rgb_image halve_width(const rgb_image& picture) {
    rgb_image halved;
    halved.width = picture.width / 2;
    halved.height = picture.height;
    halved.pixels.resize(static_cast<std::size_t>(halved.width) * halved.height);
    if (halved.width == 0) {
        return halved;
    }
    double ratio = static_cast<double>(halved.width) / picture.width;
    for (int x = 0; x < halved.width; ++x) {
        column_window window = window_of(x, ratio, picture.width);
        int count = window.last - window.first + 1;
        for (int y = 0; y < picture.height; ++y) {
            int sum_r = 0;
            int sum_g = 0;
            int sum_b = 0;
            for (int old_x = window.first; old_x <= window.last; ++old_x) {
                rgb pixel = picture.at(old_x, y);
                sum_r += pixel.r;
                sum_g += pixel.g;
                sum_b += pixel.b;
            }
            // The mean of channel values 0-255 is one too.
            halved.set(
                x, y,
                {static_cast<std::uint8_t>(sum_r / count), static_cast<std::uint8_t>(sum_g / count),
                 static_cast<std::uint8_t>(sum_b / count)});
        }
    }
    return halved;
}

}  // namespace zarnit
