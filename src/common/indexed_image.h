#pragma once

#include <cstdint>
#include <vector>

namespace zarnit {

/// The quantised picture of one file: one colour value per pixel, a palette index 0-15 or
/// no_color (255) where an overlay sprite covers the pixel. Reading or writing outside the
/// picture is an internal error.
class indexed_image {
public:
    indexed_image() = default;
    indexed_image(int width, int height, std::uint8_t fill = 0);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int at(int x, int y) const { return m_pixels[index_of(x, y)]; }
    void set(int x, int y, int value);

private:
    std::size_t index_of(int x, int y) const;

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_pixels;
};

}  // namespace zarnit
