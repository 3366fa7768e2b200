/*
 * Keeps a picture as one byte per pixel, row after row, and sends each pixel access through one
 * bounds check that throws.
 */
#include "common/indexed_image.h"

#include <string>

#include "common/error.h"

namespace zarnit {

indexed_image::indexed_image(int width, int height, std::uint8_t fill)
    : m_width(width), m_height(height) {
    // Must precede the casts below, which would turn a negative size into a huge one.
    check(width >= 0 && height >= 0, "negative picture size");
    m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void indexed_image::set(int x, int y, int value) {
    // Without this check the cast would wrap, storing 256 as 0.
    if (value < 0 || value > 255) {
        throw error("pixel value " + std::to_string(value) + " out of range");
    }
    m_pixels[index_of(x, y)] = static_cast<std::uint8_t>(value);
}

std::size_t indexed_image::index_of(int x, int y) const {
    // Called for every pixel read or written: the message is built only on failure.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height) {
        throw error("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                    ") outside the picture");
    }
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
           static_cast<std::size_t>(x);
}

}  // namespace zarnit
