#pragma once

#include <cstdint>
#include <vector>

namespace zarnit {

/// One picture pixel as the reader delivers it, each channel 0-255. Three bytes, so that
/// the largest picture the readers take (64 Mi pixels) holds 192 MiB.
struct rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const rgb&, const rgb&) = default;
};

/// The pixel of a colour packed as 0xRRGGBB.
constexpr rgb rgb_of_packed(std::uint32_t packed) {
    return {static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 8),
            static_cast<std::uint8_t>(packed)};
}

/// A 24-bit RGB picture, pixels row by row from the top left.
struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<rgb> pixels;

    rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    void set(int x, int y, rgb value) { pixels[static_cast<std::size_t>(y) * width + x] = value; }
};

}  // namespace zarnit
