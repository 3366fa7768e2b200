#pragma once

#include <cstdint>
#include <vector>

namespace zarnit {

/// One picture pixel as the reader delivers it, each channel 0-255.
struct rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const rgb&, const rgb&) = default;
};

/// A 24-bit RGB picture, pixels row by row from the top left.
struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<rgb> pixels;

    rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void set(int x, int y, rgb value) { pixels[static_cast<std::size_t>(y) * width + x] = value; }
};

}  // namespace zarnit
